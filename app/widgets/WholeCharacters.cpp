#include "app/widgets/WholeCharacters.h"

#include <QLineEdit>

namespace app {

WholeCharacters::WholeCharacters(QLineEdit* edit) : QValidator(edit), edit_(edit) {}

// The line edit cuts an insertion at the limit and then validates with the cursor just after
// what got in, so a cut pair shows as a high surrogate before the cursor without its low half.
QValidator::State WholeCharacters::validate(QString& input, int& pos) const
{
    if (input.size() >= edit_->maxLength() && pos > 0 && pos <= input.size() && input[pos - 1].isHighSurrogate() &&
        (pos == input.size() || !input[pos].isLowSurrogate())) {
        input.remove(pos - 1, 1);
        --pos;
    }
    return Acceptable;
}

} // namespace app
