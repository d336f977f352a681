// The renderer draws a message line with the settings the window's controls hold.
#include "app/CheckBox.h"
#include "app/ComboBox.h"
#include "app/ListBox.h"
#include "app/MainForm.h"
#include "app/SpinEdit.h"

#include "render/Renderer.h"

#include <algorithm>

namespace app {

namespace {

render::RenderSettings ReadSettings(const TMainForm& form)
{
    render::RenderSettings settings;
    settings.effects = form.EffectComboBox->Items();
    settings.fonts = form.FontComboBox->Items();
    settings.styles = form.StyleComboBox->Items();
    settings.vertical = form.VerticalCheckBox->isChecked();
    settings.animate = form.AnimateCheckBox->isChecked();
    settings.shift8 = form.Shift8CheckBox->isChecked();
    settings.delay = form.DelayEdit->Value();
    return settings;
}

} // namespace

void TMainForm::AddMessage(TGIFImage& image, int index)
{
    const render::RenderSettings settings = ReadSettings(*this);
    render::AddMessage(image, ListBox->Line(index), settings);
    for (char32_t c : render::MissingCharacters(ListBox->Line(index), settings))
        if (std::find(missingCharacters_.begin(), missingCharacters_.end(), c) == missingCharacters_.end())
            missingCharacters_.push_back(c);
}

int64_t TMainForm::CountFrames(int index, int width, int height)
{
    return render::CountMessageFrames(width, height, ListBox->Line(index), ReadSettings(*this));
}

} // namespace app
