/*
 * A dialog listing the custom layouts of a LayoutManager it owns over the given folder, letting
 * the user load or delete one. Loading only checks that the layout reads as non-empty, then emits
 * its name and accepts; the receiver reads the layout itself. Failures show a translated heading
 * and the store's last error under the list. Each showing clears the message and rereads the
 * names.
 */
#include "orlalayout/layoutmanagerdlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "orlalayout/layoutmanager.h"
#include "orlalayout/layouttranslatemanager.h"

namespace orla::layout {

struct LayoutManagerDlg::Impl {
    LayoutManager* store = nullptr;
    QListWidget* list = nullptr;
    QPushButton* loadButton = nullptr;
    QPushButton* deleteButton = nullptr;
    QPushButton* closeButton = nullptr;
    QLabel* messageLabel = nullptr;
    QString message;

    QString selectedName() const {
        const QListWidgetItem* item = list->currentItem();
        // Empty when no item is current.
        return item ? item->text() : QString();
    }

    // `key` names the failure in the current language; `detail` is the store's reason.
    void showMessage(const QString& key, const QString& detail) {
        // Kept in message as well as shown, so message() reports what the label says.
        message = LayoutTranslateManager::instance().text(key) + QLatin1Char('\n') + detail;
        messageLabel->setText(message);
        messageLabel->show();
    }

    void clearMessage() {
        message.clear();
        messageLabel->hide();
    }
};

LayoutManagerDlg::LayoutManagerDlg(QWidget* parent, const QString& folder)
    : QDialog(parent), _impl(std::make_unique<Impl>()) {
    _impl->store = new LayoutManager(this, folder);
    _impl->list = new QListWidget(this);
    _impl->list->setObjectName(QStringLiteral("layoutList"));
    _impl->loadButton = new QPushButton(this);
    _impl->loadButton->setObjectName(QStringLiteral("loadButton"));
    _impl->deleteButton = new QPushButton(this);
    _impl->deleteButton->setObjectName(QStringLiteral("deleteButton"));
    _impl->closeButton = new QPushButton(this);
    _impl->messageLabel = new QLabel(this);
    _impl->messageLabel->setWordWrap(true);
    _impl->messageLabel->hide();

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(_impl->loadButton);
    buttons->addWidget(_impl->deleteButton);
    buttons->addStretch();
    buttons->addWidget(_impl->closeButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(_impl->list);
    layout->addWidget(_impl->messageLabel);
    layout->addLayout(buttons);

    connect(_impl->loadButton, &QPushButton::clicked, this,
            [this] { loadLayout(_impl->selectedName()); });
    // Activation loads the activated item itself, not whichever item is current.
    connect(_impl->list, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { loadLayout(item->text()); });
    connect(_impl->deleteButton, &QPushButton::clicked, this,
            [this] { deleteLayout(_impl->selectedName()); });
    connect(_impl->closeButton, &QPushButton::clicked, this, &LayoutManagerDlg::reject);
    // The buttons follow whether an item is current; refresh disables both after refilling the
    // list.
    connect(_impl->list, &QListWidget::currentItemChanged, this, [this](QListWidgetItem* item) {
        _impl->loadButton->setEnabled(item != nullptr);
        _impl->deleteButton->setEnabled(item != nullptr);
    });
    translateLanguage();
    refresh();
}

LayoutManagerDlg::~LayoutManagerDlg() = default;

QStringList LayoutManagerDlg::layoutNames() const {
    QStringList names;
    for (int i = 0; i < _impl->list->count(); ++i) {
        names.append(_impl->list->item(i)->text());
    }
    return names;
}

QString LayoutManagerDlg::message() const {
    return _impl->message;
}

void LayoutManagerDlg::translateLanguage() {
    LayoutTranslateManager& texts = LayoutTranslateManager::instance();
    setWindowTitle(texts.text(QStringLiteral("LayoutManager")));
    _impl->loadButton->setText(texts.text(QStringLiteral("Load")));
    _impl->deleteButton->setText(texts.text(QStringLiteral("Delete")));
    _impl->closeButton->setText(texts.text(QStringLiteral("Close")));
}

void LayoutManagerDlg::refresh() {
    _impl->list->clear();
    _impl->list->addItems(_impl->store->customLayoutNames());
    _impl->loadButton->setEnabled(false);
    _impl->deleteButton->setEnabled(false);
}

bool LayoutManagerDlg::loadLayout(const QString& name) {
    // An unknown name or an unreadable layout gives an empty list; the error is shown and the
    // dialog stays open.
    if (_impl->store->customLayout(name).isEmpty()) {
        _impl->showMessage(QStringLiteral("LayoutLoadFailed"), _impl->store->lastError());
        return false;
    }
    _impl->clearMessage();
    emit signalLayoutLoad(name);
    accept();
    return true;
}

bool LayoutManagerDlg::deleteLayout(const QString& name) {
    const bool deleted = _impl->store->deleteCustomLayout(name);
    if (deleted) {
        _impl->clearMessage();
    } else {
        _impl->showMessage(QStringLiteral("LayoutDeleteFailed"), _impl->store->lastError());
    }
    // The list is reread whether or not the deletion worked, so it matches the folder.
    refresh();
    return deleted;
}

void LayoutManagerDlg::showEvent(QShowEvent* event) {
    // Each showing starts without the previous message and picks up layouts saved since the last
    // one.
    _impl->clearMessage();
    refresh();
    QDialog::showEvent(event);
}

}  // namespace orla::layout
