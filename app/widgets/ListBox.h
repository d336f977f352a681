#pragma once
#include <QListWidget>

namespace app {

// A single-selection list of text lines, each with the whole font name of its message kept
// beside it (the line shows only the name's first 12 characters). Click follows the user's
// choice of another line, by mouse or keyboard; changing the lines or the selection from the
// program raises nothing. Once a line is selected, the user cannot clear the selection.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    int Count() const { return count(); }
    QString Line(int index) const;
    // The whole font name kept beside the line; empty when none is.
    QString LineFont(int index) const;
    void SetLine(int index, const QString& line, const QString& font = {});
    void InsertLine(int index, const QString& line, const QString& font = {});
    void DeleteLine(int index);
    // Replaces every line, fonts[i] kept beside lines[i]; no line is selected afterwards.
    void SetLines(const QStringList& lines, const QStringList& fonts = {});
    // Swaps two lines with their fonts; the selection stays where it is.
    void Exchange(int first, int second);
    int ItemIndex() const { return currentRow(); }  // -1: no line selected
    void SetItemIndex(int index);

signals:
    void Click();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event) const override;
};

} // namespace app
