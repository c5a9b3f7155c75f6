/*
 * A dialog asking for a layout name; pressing Save emits the trimmed name and accepts. Storing the
 * layout is left to whoever receives the signal. Save stays disabled while the name is blank.
 */
#include "orlalayout/layoutsavedlg.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "orlalayout/layouttranslatemanager.h"

namespace orla::layout {

struct LayoutSaveDlg::Impl {
    QLabel* nameLabel = nullptr;
    QLineEdit* nameEdit = nullptr;
    QDialogButtonBox* buttons = nullptr;

    // Surrounding spaces are dropped, so "  Work " is saved as "Work" and a name of only spaces
    // counts as empty.
    QString name() const { return nameEdit->text().trimmed(); }
};

LayoutSaveDlg::LayoutSaveDlg(QWidget* parent) : QDialog(parent), _impl(std::make_unique<Impl>()) {
    _impl->nameLabel = new QLabel(this);
    _impl->nameEdit = new QLineEdit(this);
    _impl->nameEdit->setObjectName(QStringLiteral("nameEdit"));
    _impl->buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_impl->nameLabel);
    layout->addWidget(_impl->nameEdit);
    layout->addWidget(_impl->buttons);

    connect(_impl->buttons, &QDialogButtonBox::accepted, this, &LayoutSaveDlg::accept);
    connect(_impl->buttons, &QDialogButtonBox::rejected, this, &LayoutSaveDlg::reject);
    connect(_impl->nameEdit, &QLineEdit::textChanged, this, [this] {
        _impl->buttons->button(QDialogButtonBox::Save)->setEnabled(!_impl->name().isEmpty());
    });
    // textChanged has not fired yet, so the button is disabled by hand. setDefaultName fires it
    // later and enables Save for a non-blank name.
    _impl->buttons->button(QDialogButtonBox::Save)->setEnabled(false);
    translateLanguage();
}

LayoutSaveDlg::~LayoutSaveDlg() = default;

void LayoutSaveDlg::translateLanguage() {
    LayoutTranslateManager& texts = LayoutTranslateManager::instance();
    setWindowTitle(texts.text(QStringLiteral("LayoutSave")));
    _impl->nameLabel->setText(texts.text(QStringLiteral("LayoutName")));
    _impl->buttons->button(QDialogButtonBox::Save)->setText(texts.text(QStringLiteral("Save")));
    _impl->buttons->button(QDialogButtonBox::Cancel)->setText(texts.text(QStringLiteral("Cancel")));
}

void LayoutSaveDlg::setDefaultName(const QString& name) {
    _impl->nameEdit->setText(name);
}

void LayoutSaveDlg::accept() {
    const QString name = _impl->name();
    // accept can also be reached by a direct call, so a blank name is checked again and the dialog
    // stays open.
    if (name.isEmpty()) {
        return;
    }
    emit signalLayoutSave(name);
    QDialog::accept();
}

}  // namespace orla::layout
