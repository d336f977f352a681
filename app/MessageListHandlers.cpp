// The message list: a line per message, written from the edit controls and loaded back into them.
#include "app/widgets/ComboBox.h"
#include "app/widgets/ListBox.h"
#include "app/MainForm.h"
#include "app/widgets/SizeComboBox.h"

#include "render/MessageLine.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>

namespace app {

void TMainForm::UpdateListBox()
{
    const QString font = FontComboBox->currentText();
    ListBox->SetLine(ListBox->ItemIndex(),
                     render::FormatMessageLine(EffectComboBox->currentText(), font, CurrentSize,
                                               StyleComboBox->currentText(), Edit->text()),
                     font);
}

int TMainForm::FindFont(const QString& name) const
{
    return render::FindFont(FontComboBox->Items(), name);
}

// Selecting items and setting the size text raise nothing, so no build sees a half-loaded set
// of controls; setting Edit's text may build, once every other control holds the line's value.
void TMainForm::ListBoxClick()
{
    const render::MessageFields line = LineFields(ListBox->ItemIndex());
    EffectComboBox->SetItemIndex(render::FindName(EffectComboBox->Items(), line.effect));
    FontComboBox->SetItemIndex(FindFont(line.font));
    SizeComboBox->SetText(render::TrimControls(line.sizeField));
    CurrentSize = render::ReadSizeField(SizeComboBox->Text());
    StyleComboBox->SetItemIndex(render::FindName(StyleComboBox->Items(), line.style));
    Edit->setText(line.text);
    FontComboBoxChange();
}

void TMainForm::InsertButtonClick()
{
    command_ = QStringLiteral("Insert");
    const auto done = qScopeGuard([this] { command_.clear(); });
    const int i = ListBox->ItemIndex();
    ListBox->InsertLine(i + 1, ListBox->Line(i), ListBox->LineFont(i));
    ListBox->SetItemIndex(i + 1);
    ListBox->setFocus();
    RefreshButton->click();
}

void TMainForm::DeleteButtonClick()
{
    command_ = QStringLiteral("Delete");
    const auto done = qScopeGuard([this] { command_.clear(); });
    if (ListBox->Count() < 2)
        return;
    const int i = ListBox->ItemIndex();
    ListBox->DeleteLine(i);
    ListBox->SetItemIndex(std::min(i, ListBox->Count() - 1));
    ListBoxClick();
}

// The selection moves with the line: the build that follows rewrites the selected line from
// the controls, which still hold the moved message.
void TMainForm::UpButtonClick()
{
    command_ = QStringLiteral("Up");
    const auto done = qScopeGuard([this] { command_.clear(); });
    const int i = ListBox->ItemIndex();
    if (i < 1)
        return;
    ListBox->Exchange(i, i - 1);
    ListBox->SetItemIndex(i - 1);
    RefreshButton->click();
}

void TMainForm::DownButtonClick()
{
    command_ = QStringLiteral("Down");
    const auto done = qScopeGuard([this] { command_.clear(); });
    const int i = ListBox->ItemIndex();
    if (i < 0 || i == ListBox->Count() - 1)
        return;
    ListBox->Exchange(i, i + 1);
    ListBox->SetItemIndex(i + 1);
    RefreshButton->click();
}

} // namespace app
