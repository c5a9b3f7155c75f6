/*
 * Core is the concrete ICore the core plug-in makes. It keeps its settings object and entry list
 * behind Impl, and its overrides follow the interface's order.
 */
#pragma once

#include <memory>

#include "icore.h"

namespace orla::core {

// The core of the main-window plug-in, registered as "orlaCore".
class Core final : public ICore {
    Q_OBJECT

public:
    // The product name names the settings file, the user resource folder and the version text;
    // together with the maker name it picks the app-data folder.
    static constexpr char kProductName[] = "Vireo_DU4_Max";
    static constexpr char kMakerName[] = "Lumaris";

    explicit Core(QObject* parent = nullptr);
    ~Core() override;

    QSettings* settings() override;
    void syncSettings() override;
    QString resourcePath() override;
    QString configPath() override;
    QString themePath() override;
    QString userResourcePath() override;
    QString documentPath() override;
    QString applicationPath() override;
    QString translationPath() override;
    QString overrideLanguage() override;
    void setOverrideLanguage(const QString& language) override;
    QString versionString() override;
    QString buildInfo() override;
    QString aboutText() override;
    QStringList entries() override;
    void addEntry(const QString& entry) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
