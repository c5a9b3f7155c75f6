// vireo-shell: the host of the core plug-in, showing the main window with the shell's demo
// panels.

#include <QApplication>
#include <QCommandLineParser>
#include <QDebug>
#include <QTimer>

#include <mainwindow/imainwindow.h>

#include "shellhost.h"

// Parses the command line, starts a ShellHost on the core plug-in file, and can switch the
// language. It then shows the core's main window and runs the event loop, stopping the host once
// the loop returns. With --screenshot, a timer grabs the window to a PNG and ends the loop with 0
// when the file was saved, or 1 when it was not.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vireo-shell"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Host of the core plug-in."));
    parser.addHelpOption();
    const QCommandLineOption screenshot("screenshot", "Render the window to FILE (PNG) and exit.",
                                        "FILE");
    const QCommandLineOption language("lang", "Start in LANGUAGE (en, zh_CN).", "LANGUAGE");
    // Without --plugin, the build's CORE_PLUGIN_FILE is used.
    const QCommandLineOption plugin("plugin", "The core plug-in file.", "FILE", CORE_PLUGIN_FILE);
    parser.addOptions({screenshot, language, plugin});
    parser.process(application);

    vireo::shell::ShellHost host;
    QString error;
    // On failure the error is printed and the program returns 1 before any window is shown.
    if (!host.start(parser.value(plugin), &error)) {
        qCritical().noquote() << "vireo-shell:" << error;
        return 1;
    }
    if (parser.isSet(language)) {
        host.switchLanguage(parser.value(language));
    }
    orla::core::IMainWindow* window = host.mainWindow();
    window->show();
    if (parser.isSet(screenshot)) {
        const QString file = parser.value(screenshot);
        // After the queued work of the start (language, layout placing) has run.
        QTimer::singleShot(500, window, [window, file] {
            QApplication::exit(window->grab().save(file, "PNG") ? 0 : 1);
        });
    }
    const int result = QApplication::exec();
    // Runs while QApplication still exists, so the plug-ins receive their stop and shutdown
    // messages before Qt is torn down.
    host.stop();
    return result;
}
