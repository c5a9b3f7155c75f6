#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

#include "orlalayout/orlalayout_export.h"

namespace orla::layout {

// Lists the custom layouts to load or delete. A layout is only offered for loading when its
// file can be read; otherwise the dialog says why and nothing is loaded, so the current
// layout stays.
class ORLALAYOUT_EXPORT LayoutManagerDlg : public QDialog {
    Q_OBJECT
public:
    // The layouts of the folder, by default the one LayoutManager uses without a folder.
    explicit LayoutManagerDlg(QWidget* parent = nullptr, const QString& folder = QString());
    ~LayoutManagerDlg() override;

    QStringList layoutNames() const;
    // What went wrong last, empty after a success.
    QString message() const;

    // Re-reads the texts in the layout translator's current language.
    void translateLanguage();

public Q_SLOTS:
    // Re-reads the list of custom layouts; also done each time the dialog is shown.
    void refresh();
    // Emits signalLayoutLoad and closes when the layout can be read.
    bool loadLayout(const QString& name);
    bool deleteLayout(const QString& name);

Q_SIGNALS:
    void signalLayoutLoad(const QString& name);

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::layout
