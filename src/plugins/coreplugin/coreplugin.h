#pragma once

#include <memory>

#include <QObject>

#include <tkp/message.h>

namespace orla::core {

class CorePluginPrivate;

// The plug-in object of "orla.coreplugin": it answers the framework's messages by making the
// main window and its parts (systemReady), setting them going (systemRun), releasing them
// (systemStop), and following language and theme changes.
class CorePlugin final : public QObject, public tkp::IMessageHandler {
    Q_OBJECT

public:
    explicit CorePlugin(QObject* parent = nullptr);
    ~CorePlugin() override;

    // The handler of the message's identifier runs; none for an identifier it has no handler
    // for. Always answers null.
    const tkp::IMessage* handleMessage(const tkp::IMessage* message) override;

private:
    std::unique_ptr<CorePluginPrivate> _d;
};

}  // namespace orla::core
