#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace orla::core {

// What every plug-in of the application finds under the name "orlaCore": the settings, the
// folders of shared and per-user resources, the language override and the version texts.
// The operations' order is the interface's: plug-ins built against it call them by slot.
class ICore : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // The application's settings (INI), made on the first call.
    virtual QSettings* settings() = 0;
    // Writes pending settings, if they were ever made.
    virtual void syncSettings() = 0;
    // The share folder beside the application's: "<application folder>/../share", cleaned.
    virtual QString resourcePath() = 0;
    virtual QString configPath() = 0;
    virtual QString themePath() = 0;
    // The user's own resource folder beside the settings file, made if missing.
    virtual QString userResourcePath() = 0;
    virtual QString documentPath() = 0;
    virtual QString applicationPath() = 0;
    virtual QString translationPath() = 0;
    // The language the user chose over the system's; empty for none.
    virtual QString overrideLanguage() = 0;
    // An empty language removes the choice.
    virtual void setOverrideLanguage(const QString& language) = 0;
    // "V2.3.0 Vireo_DU4_Max " (version, product, and an empty edition).
    virtual QString versionString() = 0;
    // The Qt version it runs on and the compiler that built it.
    virtual QString buildInfo() = 0;
    // Version line, build line and build date line, each ending in a line feed.
    virtual QString aboutText() = 0;
    // A list the plug-ins share; the core only keeps it.
    virtual QStringList entries() = 0;
    virtual void addEntry(const QString& entry) = 0;
};

}  // namespace orla::core
