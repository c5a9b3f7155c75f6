#pragma once

#include <memory>
#include <mutex>

#include <orlalayout/floatingitemwidget.h>
#include <sigslot/signal.hpp>

namespace orla::core {

// Which kind of property editor the container shows; 0 is none (an empty placeholder). The
// plug-ins that show editors choose the other values.
enum currentType : int { kNoProperty = 0 };

// A panel that shows one property editor at a time and tells which kind it shows.
class IPropertyContainer : public orla::layout::FloatingItemWidget {
    Q_OBJECT

public:
    using orla::layout::FloatingItemWidget::FloatingItemWidget;

    // Shows `widget` as the editor of `type` (type 0: the placeholder, whatever the widget);
    // a null widget changes nothing.
    virtual void setCurrentProperty(currentType type, QWidget* widget) = 0;
    virtual currentType getCurrentType() = 0;
    virtual QWidget* getCurrentWidget() = 0;

    // (previous type, new type), before the new type is stored; slots run in the call.
    sigslot::signal_base<std::mutex, currentType, currentType> signalCurrentTypeChanged;
};

// The property container, registered as "propertycontainer".
class PropertyContainer final : public IPropertyContainer {
    Q_OBJECT

public:
    static constexpr char kWidgetType[] = "orla.propertycontainer";

    explicit PropertyContainer(QWidget* parent = nullptr);
    ~PropertyContainer() override;

    void setCurrentProperty(currentType type, QWidget* widget) override;
    currentType getCurrentType() override;
    QWidget* getCurrentWidget() override;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace orla::core
