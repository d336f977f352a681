#pragma once
#include <QValidator>

class QLineEdit;

namespace app {

// Keeps the length limit of a line edit from splitting a character: when typing, pasting or
// setting a text stops at the limit between the two halves of a surrogate pair, the half that
// got in is taken out again, so the text ends one code unit short of the limit.
class WholeCharacters : public QValidator {
public:
    explicit WholeCharacters(QLineEdit* edit);

    State validate(QString& input, int& pos) const override;

private:
    const QLineEdit* edit_;
};

} // namespace app
