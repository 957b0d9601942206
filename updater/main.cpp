#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Tavriko软件-在线升级"));

    QWidget window;
    window.setWindowTitle(QStringLiteral("Tavriko软件在线升级  程序版本：V1.0"));
    window.resize(480, 280);
    window.show();
    return QApplication::exec();
}
