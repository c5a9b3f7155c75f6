#include "orlaqutils/languagehelper.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

namespace orla::qutils {

namespace {

constexpr const char* kTranslationFile = "%1/%2_%3.qm";
constexpr const char* kNotFound = "The specified language resource could not be found.";
constexpr const char* kInstallFailed = "An error occurred while installing the specified language.";

// The first existing "<folder>/<prefix>_<language>.qm"; `candidate` is left at the last one
// tried, so a failure can name it.
bool findTranslation(const QString& prefix, const QString& language, const QStringList& folders,
                     QString& candidate) {
    for (const QString& folder : folders) {
        candidate = QString::fromLatin1(kTranslationFile).arg(folder, prefix, language);
        if (QFileInfo::exists(candidate)) {
            return true;
        }
    }
    return false;
}

// The complete base name keeps a prefix with dots whole; QTranslator would otherwise fall back
// to shorter names and might load another language's file.
QString loadName(const QFileInfo& file) {
    return file.completeBaseName();
}

bool loadAndInstall(const QString& path, QTranslator& translator) {
    QCoreApplication::removeTranslator(&translator);
    const QFileInfo file(path);
    if (!translator.load(loadName(file), file.absolutePath())) {
        return false;
    }
    return QCoreApplication::installTranslator(&translator);
}

void reportInstallFailure(const QString& path) {
    const QFileInfo file(path);
    qCritical().noquote() << kInstallFailed << loadName(file) << file.absolutePath();
}

}  // namespace

bool installLanguage(const QString& prefix, const QString& language, const QString& secondLanguage,
                     const QStringList& folders, QTranslator& translator) {
    QString firstPath;
    QString secondPath;
    const bool firstFound = findTranslation(prefix, language, folders, firstPath);
    const bool secondFound = findTranslation(prefix, secondLanguage, folders, secondPath);
    if (!firstFound && !secondFound) {
        qCritical().noquote() << kNotFound << prefix << language << secondLanguage << folders;
        return false;
    }

    bool installed = firstFound && loadAndInstall(firstPath, translator);
    if (!installed) {
        reportInstallFailure(firstPath);
    }
    // A first choice that exists but does not load is not replaced by the second choice.
    if (!firstFound && secondFound) {
        installed = loadAndInstall(secondPath, translator);
        if (!installed) {
            reportInstallFailure(secondPath);
        }
    }
    return installed;
}

}  // namespace orla::qutils
