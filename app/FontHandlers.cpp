// The font and size choice: the installed preferred fonts, the sizes a font exists in, and the
// size the message is drawn in.
#include "app/widgets/ComboBox.h"
#include "app/MainForm.h"
#include "app/widgets/SizeComboBox.h"

#include "render/MessageLine.h"

#include <QPushButton>
#include <QScopeGuard>

namespace app {

void TMainForm::RemoveMissingFonts()
{
    FontComboBox->SetItems(fonts_.Offered(FontComboBox->Items()));
}

void TMainForm::GetFontSizes(const QString& fontName, app::SizeComboBox& target)
{
    SizeList.clear();
    const auto show = qScopeGuard([&] { target.SetItems(SizeList); });
    SizeList = fonts_.Sizes(fontName);
}

void TMainForm::FontComboBoxChange()
{
    GetFontSizes(FontComboBox->currentText(), *SizeComboBox);
    RefreshButton->click();
}

// A size that is no whole number above 0 is rejected without a message: the size in force
// is shown again.
void TMainForm::SizeComboBoxExit()
{
    bool ok = false;
    const int size = render::TrimControls(SizeComboBox->Text()).toInt(&ok, 10);
    if (ok && size > 0)
        CurrentSize = size;
    SizeComboBox->SetText(QString::number(CurrentSize));
    RefreshButton->click();
}

void TMainForm::SizeComboBoxKeyPress(QChar key)
{
    if (key == QChar(13))
        SizeComboBoxExit();
}

void TMainForm::SizeComboBoxSelect()
{
    CurrentSize = SizeComboBox->itemText(SizeComboBox->ItemIndex()).toInt();
    RefreshButton->click();
}

} // namespace app
