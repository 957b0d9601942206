/*
 * Starts the updater's window and links the update wizard to an installation step. main reads the
 * settings from the program's own folder, builds the wizard with a callback that runs
 * UpdateInstallation with Qt-backed actions, and quits the application when the wizard finishes.
 * In unattended mode it presses Next once from the event loop and presses it again only if the
 * wizard then offers Finish; otherwise it exits with code 1.
 */
#include "installation.h"
#include "qttranslation.h"
#include "qtupdaterprompts.h"
#include "tform_update.h"
#include "updatewizard.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QUrl>

namespace {

// The window stays alive while the batch files get their head start.
void waitPumping(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void install(const UpdaterSettings& settings, const std::vector<ManifestFile>& files, UpdaterPrompts& prompts, UpdateWizard& wizard)
{
    InstallActions actions;
    // The installation gives whole lines; the log box takes them with their line end.
    actions.log = [&wizard](const QString& line) { wizard.log(line + u"\r\n"_qs); };
    actions.wait = waitPumping;
    // Window events run between installation steps, so the window keeps repainting during long
    // copies.
    actions.pump = [] { QCoreApplication::processEvents(); };
    actions.start = [](const QString& program, const QString& directory) { return QProcess::startDetached(program, {}, directory); };
    actions.open = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    QApplication::setOverrideCursor(Qt::WaitCursor);
    UpdateInstallation({settings.folder, settings.oldDir, settings.newDir}, files, prompts, std::move(actions)).Install();
    QApplication::restoreOverrideCursor();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavriko软件-在线升级"));
    const QString folder = QCoreApplication::applicationDirPath();
    const QtTranslation translation(folder);

    const UpdaterSettings settings = UpdaterSettings::Read(folder);
    QtUpdaterPrompts prompts(settings.unattended);
    // The wizard is declared before it is made because the callback captures it by reference and
    // dereferences it only when installing, after make_unique has assigned it.
    std::unique_ptr<UpdateWizard> wizard;
    wizard = std::make_unique<UpdateWizard>(settings, prompts, QDir::currentPath(), [&](const std::vector<ManifestFile>& files) {
        install(settings, files, prompts, *wizard);
    });
    TForm_Update window(*wizard);
    prompts.setParent(&window);
    QObject::connect(wizard.get(), &UpdateWizard::finished, &app, &QCoreApplication::quit);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();

    if (settings.unattended) {
        // A zero-delay timer runs once exec has started, after the window is shown.
        QTimer::singleShot(0, wizard.get(), [&wizard] {
            wizard->btn_nextClick();
            if (wizard->nextCaption() != UpdateWizard::FinishCaption) {
                QCoreApplication::exit(1);
                return;
            }
            wizard->btn_nextClick();
        });
    }
    return QApplication::exec();
}
