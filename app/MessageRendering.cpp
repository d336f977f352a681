// The renderer draws a message line with the settings the window's controls hold.
#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/MainForm.h"
#include "app/widgets/SpinEdit.h"

#include "render/Renderer.h"

#include <algorithm>

namespace app {

render::RenderSettings TMainForm::MessageSettings() const
{
    render::RenderSettings settings;
    settings.effects = EffectComboBox->Items();
    settings.fonts = FontComboBox->Items();
    settings.styles = StyleComboBox->Items();
    settings.vertical = VerticalCheckBox->isChecked();
    settings.animate = AnimateCheckBox->isChecked();
    settings.shift8 = Shift8CheckBox->isChecked();
    settings.delay = DelayEdit->Value();
    return settings;
}

void TMainForm::AddMessage(gif::TGIFImage& image, int index)
{
    const render::RenderSettings settings = MessageSettings();
    render::AddMessage(image, ListBox->Line(index), settings);
    for (char32_t c : render::MissingCharacters(ListBox->Line(index), settings))
        if (std::find(missingCharacters_.begin(), missingCharacters_.end(), c) == missingCharacters_.end())
            missingCharacters_.push_back(c);
}

int64_t TMainForm::CountFrames(int index, int width, int height)
{
    return render::CountMessageFrames(width, height, ListBox->Line(index), MessageSettings());
}

} // namespace app
