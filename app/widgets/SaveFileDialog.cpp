#include "app/widgets/SaveFileDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>

#include <unistd.h>

namespace app {

SaveFileDialog::SaveFileDialog(QWidget* parent) : QFileDialog(parent) {}

QString SaveFileDialog::Refusal(const QString& path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("The folder \"%1\" does not exist.").arg(QDir::toNativeSeparators(folder));
    // The limit counts bytes of the name as stored, not characters.
    const long limit = ::pathconf(QFile::encodeName(folder).constData(), _PC_NAME_MAX);
    const qsizetype bytes = QFile::encodeName(info.fileName()).size();
    if (limit > 0 && bytes > limit)
        return QStringLiteral("The file name \"%1\" is too long: %2 bytes, and this folder takes names of at most %3.")
            .arg(info.fileName())
            .arg(bytes)
            .arg(limit);
    return {};
}

void SaveFileDialog::accept()
{
    const QStringList files = selectedFiles();
    if (!files.isEmpty() && !QFileInfo(files.constFirst()).isDir()) {
        if (const QString refusal = Refusal(files.constFirst()); !refusal.isEmpty()) {
            QMessageBox::warning(this, QApplication::applicationName(), refusal);
            return;
        }
    }
    QFileDialog::accept();
}

} // namespace app
