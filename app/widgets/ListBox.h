#pragma once
#include <QListWidget>

namespace app {

// A single-selection list of text lines. Click follows the user's choice of another line,
// by mouse or keyboard; changing the lines or the selection from the program raises nothing.
// Once a line is selected, the user cannot clear the selection.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent);

    int Count() const { return count(); }
    QString Line(int index) const;
    void SetLine(int index, const QString& line);
    void InsertLine(int index, const QString& line);
    void DeleteLine(int index);
    // Replaces every line; no line is selected afterwards.
    void SetLines(const QStringList& lines);
    // Swaps the texts of two lines; the selection stays where it is.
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
