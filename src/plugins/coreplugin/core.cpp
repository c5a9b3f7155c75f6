/*
 * Implements ICore with a QSettings INI file and folders derived from the executable's location.
 * The settings object is made on first use, and each settings-based call (the user resource path,
 * the language override) goes through settings(), so none needs an earlier call. The version and
 * about texts are put together from compile-time constants.
 */
#include "core.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <orlaqutils/pathhelper.h>

namespace orla::core {

namespace {

constexpr char kOverrideLanguageKey[] = "General/OverrideLanguage";
constexpr int kMajor = 2;
constexpr int kMinor = 3;
constexpr int kRelease = 0;
// A build's extra version text; the version shows it as ".<text>" when there is one.
constexpr char kExtraVersion[] = "";

// Chosen by the preprocessor at build time and quoted in buildInfo.
constexpr char kCompiler[] =
#if defined(__clang__)
    "Clang " __clang_version__;
#elif defined(__GNUC__)
    "GCC " __VERSION__;
#else
    "an unknown compiler";
#endif

// cleanPath folds the "..": an application in /opt/app/bin with "/doc" gives /opt/app/share/doc.
QString shareFolder(const char* subfolder) {
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share" + subfolder);
}

}  // namespace

struct Core::Impl {
    QStringList entries;
    std::unique_ptr<QSettings> settings;
};

Core::Core(QObject* parent) : ICore(parent), _impl(std::make_unique<Impl>()) {}

Core::~Core() = default;

// The file is <app-data folder>/<lowercased product name>.ini; later calls return the same object.
QSettings* Core::settings() {
    if (!_impl->settings) {
        const QString folder =
            qutils::standardPath(kProductName, kMakerName, QStandardPaths::AppDataLocation);
        const QString file =
            QStringLiteral("%1/%2.ini").arg(folder, QString(kProductName).toLower());
        _impl->settings = std::make_unique<QSettings>(file, QSettings::IniFormat);
    }
    return _impl->settings.get();
}

void Core::syncSettings() {
    if (_impl->settings) {
        _impl->settings->sync();
    }
}

QString Core::resourcePath() {
    return shareFolder("");
}

QString Core::configPath() {
    return QDir::cleanPath(resourcePath() + "/config");
}

QString Core::themePath() {
    return QDir::cleanPath(resourcePath() + "/themes");
}

// The product-named folder beside the settings file. A failed mkpath is only reported, and the
// path is returned anyway.
QString Core::userResourcePath() {
    const QString path =
        QFileInfo(settings()->fileName()).path() + QDir::separator() + kProductName;
    if (!QDir(path + "/").exists() && !QDir().mkpath(path)) {
        qWarning().noquote() << "could not create" << path;
    }
    return path;
}

QString Core::documentPath() {
    return shareFolder("/doc");
}

QString Core::applicationPath() {
    return QDir::cleanPath(QCoreApplication::applicationDirPath());
}

QString Core::translationPath() {
    return QDir::cleanPath(resourcePath() + "/translations");
}

// A missing key gives an invalid QVariant, whose string is empty.
QString Core::overrideLanguage() {
    return settings()->value(kOverrideLanguageKey).toString();
}

void Core::setOverrideLanguage(const QString& language) {
    if (language.isEmpty()) {
        settings()->remove(kOverrideLanguageKey);
    } else {
        settings()->setValue(kOverrideLanguageKey, language);
    }
}

// The empty QString fills %3 and the release fills %4, so the version reads V2.3.0 followed by any
// suffix. The whole text then ends in a space for its empty third field.
QString Core::versionString() {
    const QString extra = QString(kExtraVersion);
    const QString suffix = extra.isEmpty() ? QString() : QStringLiteral(".%1").arg(extra);
    const QString version = QStringLiteral("V%1.%2.%3%4%5")
                                .arg(kMajor)
                                .arg(kMinor)
                                .arg(QString())
                                .arg(kRelease)
                                .arg(suffix);
    return QStringLiteral("%1 %2 %3").arg(version, kProductName, QString());
}

QString Core::buildInfo() {
    return tr("Based on Qt %1 (%2, %3 bit)").arg(qVersion(), kCompiler, QStringLiteral("64"));
}

// __DATE__ and __TIME__ are fixed when this file is compiled.
QString Core::aboutText() {
    const QString buildDate =
        QStringLiteral("Built on %1 %2\n").arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
    return versionString() + '\n' + buildInfo() + '\n' + buildDate;
}

QStringList Core::entries() {
    return _impl->entries;
}

void Core::addEntry(const QString& entry) {
    _impl->entries.append(entry);
}

}  // namespace orla::core
