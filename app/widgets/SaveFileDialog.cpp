/*
 * Extends Qt's own file dialog with a check box row and screens the chosen path before the dialog
 * may close. The constructor ties the chosen file type to the default suffix. On confirmation,
 * accept() hands the first selected file to Refusal(), and only an empty answer lets the base
 * class finish.
 */
#include "app/widgets/SaveFileDialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <unistd.h>

namespace app {

SaveFileDialog::SaveFileDialog(QWidget* parent) : QFileDialog(parent)
{
    // Our own dialog, so that its layout can take the check box.
    setOption(QFileDialog::DontUseNativeDialog);
    optimize_ = new QCheckBox(tr("Smaller GIF: store only what changes from frame to frame"), this);
    optimize_->setObjectName(QStringLiteral("OptimizeCheckBox"));
    // The row count is read before the insertion, so the box lands in a new row below the existing
    // ones.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(optimize_, grid->rowCount(), 0, 1, grid->columnCount());
    connect(this, &QFileDialog::filterSelected, this, [this](const QString& filter) {
        // "Name (*.ext)": the extension of the first pattern.
        const qsizetype star = filter.indexOf(QStringLiteral("(*."));
        // For "GIF (*.gif *.tmp)", skipping the three characters "(*." and cutting at the bracket,
        // then at the space, leaves "gif". A filter without "(*." keeps the previous suffix.
        if (star >= 0)
            setDefaultSuffix(filter.mid(star + 3).section(QLatin1Char(')'), 0, 0).section(QLatin1Char(' '), 0, 0));
    });
}

bool SaveFileDialog::Optimize() const
{
    return optimize_->isChecked();
}

QString SaveFileDialog::Refusal(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return tr("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
    // The limit counts bytes of the name as stored, not characters.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const qsizetype bytes = QFile::encodeName(info.fileName()).size();
    // pathconf gives -1 when there is no limit or the query fails; any length passes then.
    if (limit > 0 && bytes > limit)
        return tr("The file name \"%1\" is too long: %2 bytes, and this folder takes names of at most %3.")
            .arg(info.fileName())
            .arg(bytes)
            .arg(limit);
    return {};
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    // An empty selection or an existing folder goes unchecked to the base class.
    if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
        if (const QString refusal = Refusal(files.constFirst()); !refusal.isEmpty()) {
            QMessageBox::warning(this, QApplication::applicationName(), refusal);
            return;
        }
    }
    QFileDialog::accept();
}

} // namespace app
