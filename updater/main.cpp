#include "qttranslation.h"
#include "qtupdaterprompts.h"
#include "tform_update.h"
#include "updateinstall.h"
#include "updatewizard.h"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavriko软件-在线升级"));
    const QString folder = QCoreApplication::applicationDirPath();
    const QtTranslation translation(folder);

    QtUpdaterPrompts prompts;
    const UpdaterSettings settings = UpdaterSettings::Read(folder);
    UpdateWizard wizard(settings, prompts, QDir::currentPath(),
                        [&](const std::vector<ManifestFile>& files) { InstallUpdate(settings, files, prompts); });
    TForm_Update window(wizard);
    prompts.setParent(&window);
    QObject::connect(&wizard, &UpdateWizard::finished, &app, &QCoreApplication::quit);
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();

    if (settings.unattended) {
        QTimer::singleShot(0, &wizard, [&wizard] {
            wizard.btn_nextClick();
            if (wizard.nextCaption() != UpdateWizard::FinishCaption) {
                QCoreApplication::exit(1);
                return;
            }
            wizard.btn_nextClick();
        });
    }
    return QApplication::exec();
}
