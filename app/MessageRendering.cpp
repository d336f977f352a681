// The renderer draws a message line with the settings the window's controls hold.
#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/MainForm.h"
#include "app/widgets/SpinEdit.h"

#include "gif/GIFImage.h"
#include "render/MessageLine.h"
#include "render/Renderer.h"

#include <algorithm>

namespace app {

render::RenderSettings TMainForm::MessageSettings() const
{
    render::RenderSettings settings;
    settings.vertical = VerticalCheckBox->isChecked();
    settings.animate = AnimateCheckBox->isChecked();
    settings.shift8 = Shift8CheckBox->isChecked();
    settings.delay = DelayEdit->Value();
    return settings;
}

render::MessageFields TMainForm::LineFields(int index) const
{
    // A kept name no longer offered is found by the line's columns, as a line without one.
    const QString font = ListBox->LineFont(index);
    // Looked up in the box, not in a copy of every family's name made for each line at each
    // keystroke.
    const bool offered = FontComboBox->findText(font, Qt::MatchFixedString | Qt::MatchCaseSensitive) >= 0;
    return render::ReadMessageLine(ListBox->Line(index), offered ? font : QString());
}

render::Message TMainForm::ReadMessage(int index) const
{
    return render::ReadMessage(LineFields(index), FontComboBox->Items());
}

render::PreparedMessage TMainForm::Prepared(int index) const
{
    if (const auto found = prepared_.find(index); found != prepared_.end())
        return found->second;
    return render::PrepareMessage(ReadMessage(index));
}

void TMainForm::AddMessage(gif::TGIFImage& image, int index)
{
    const render::PreparedMessage message = Prepared(index);
    render::AddMessage(image, message, MessageSettings());
    for (char32_t c : render::MissingCharacters(message, image.ScreenHeight()))
        if (std::find(missingCharacters_.begin(), missingCharacters_.end(), c) == missingCharacters_.end())
            missingCharacters_.push_back(c);
}

int64_t TMainForm::CountFrames(int index, int width, int height)
{
    return render::CountMessageFrames(width, height, Prepared(index), MessageSettings());
}

} // namespace app
