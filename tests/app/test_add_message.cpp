// The renderer draws a message line with the settings the window's controls hold.
#include "support_form.h"

#include "app/widgets/CheckBox.h"
#include "app/widgets/ComboBox.h"
#include "app/widgets/SpinEdit.h"

#include "gif/GIFExtensions.h"
#include "gif/GIFImage.h"
#include "gif/GIFSubImage.h"

#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace app::testing {
namespace {

// A sign of 4 by 1 panels holding the frames of message line index.
std::unique_ptr<gif::TGIFImage> Rendered(TMainForm& form, int index)
{
    auto image = std::make_unique<gif::TGIFImage>();
    // A panel is 8 pixels each way, so 4 by 1 panels make 32 by 8.
    image->SetScreenWidth(32);
    image->SetScreenHeight(8);
    form.AddMessage(*image, index);
    return image;
}

// Delays of the frames, -1 for a frame without graphic control extension.
std::vector<int> Delays(const gif::TGIFImage& image)
{
    std::vector<int> delays;
    for (int i = 0; i < image.FrameCount(); ++i) {
        const auto* control = image.FrameAt(i).ControlExtension();
        delays.push_back(control ? control->DelayTime() : -1);
    }
    return delays;
}

// One family with no reported sizes is all the drawing needs here. The delay of 7 is easy to
// recognise in the frames.
std::unique_ptr<TMainForm> FormWithTerminal()
{
    FakeFonts fonts;
    fonts.families = {QStringLiteral("Terminal")};
    auto form = ShowForm(fonts);
    form->Edit->setText(QStringLiteral("Hi"));
    form->DelayEdit->setText(QStringLiteral("7"));
    return form;
}

TEST(AddMessageTest, StillFrameWhenNotAnimated)
{
    const auto form = FormWithTerminal();
    // A single entry of -1 means one frame with no control extension, so not even a delay of 0 is
    // written.
    EXPECT_EQ(Delays(*Rendered(*form, 0)), std::vector<int>{-1});
}

TEST(AddMessageTest, AnimationTakesDelayAndShiftFromTheControls)
{
    const auto form = FormWithTerminal();
    form->AnimateCheckBox->setChecked(true);
    const std::vector<int> single = Delays(*Rendered(*form, 0));
    // More than 8 frames leave room for the 8 pixel shift to need clearly fewer.
    ASSERT_GT(single.size(), 8u);
    // Comparing with a list of the same length filled with 7 checks every frame at once.
    EXPECT_EQ(single, std::vector<int>(single.size(), 7));

    form->Shift8CheckBox->setChecked(true);
    const std::vector<int> shifted = Delays(*Rendered(*form, 0));
    ASSERT_FALSE(shifted.empty());
    EXPECT_LT(shifted.size(), single.size());
    // 7 * 8 = 56: a step 8 times as wide is shown 8 times as long, so the text moves at the same
    // speed.
    EXPECT_EQ(shifted, std::vector<int>(shifted.size(), 56));
}

TEST(AddMessageTest, DrawsTheLineAtTheGivenPosition)
{
    const auto form = FormWithTerminal();
    form->AnimateCheckBox->setChecked(true);
    Click(form->InsertButton);
    form->EffectComboBox->setFocus();
    Press(Qt::Key_Down);  // line 1 holds instead of rotating
    const std::vector<int> rotating = Delays(*Rendered(*form, 0));
    EXPECT_EQ(rotating, std::vector<int>(rotating.size(), 7));
    const std::vector<int> holding = Delays(*Rendered(*form, 1));
    ASSERT_FALSE(holding.empty());
    // Holds as soon as one frame's delay is not 7.
    EXPECT_NE(holding, std::vector<int>(holding.size(), 7));
}

} // namespace
} // namespace app::testing
