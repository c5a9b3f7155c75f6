#pragma once

#include <QDialog>
#include <QString>

#include <memory>

#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

// Asks for the name to store the current layout under; saving under an existing name
// replaces that layout.
class ORLALAYOUT_EXPORT LayoutSaveDlg : public QDialog {
    Q_OBJECT
public:
    explicit LayoutSaveDlg(QWidget* parent = nullptr);
    ~LayoutSaveDlg() override;

    // Re-reads the texts in the layout translator's current language.
    void translateLanguage();

public Q_SLOTS:
    // The name offered the next time, e.g. the one of the layout loaded last.
    void setDefaultName(const QString& name);
    // Saves under the entered name, which must not be blank.
    void accept() override;

Q_SIGNALS:
    void signalLayoutSave(const QString& name);

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
