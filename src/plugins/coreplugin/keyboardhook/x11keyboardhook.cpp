/*
 * Watches every client's key presses and releases through X11's RECORD extension and turns Control
 * plus H, Left or Right into HookKey reports. start opens a control and a data connection, looks
 * up the key codes, then creates and enables a recording context. It hands the data connection to
 * a reader thread, which posts each shortcut to a receiver object so the handler runs on start's
 * thread. stop runs from start, the Impl destructor and the hook's destructor; it disables the
 * context so the reader's stream ends, joins the thread, then frees the context and disconnects.
 */
#include "keyboardhook/x11keyboardhook.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <thread>

#include <QDebug>
#include <QObject>
#include <QPointer>

#include <X11/keysym.h>
#include <xcb/record.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

namespace orla::core {

namespace {

// What a recorded block carries (the RECORD protocol's categories).
constexpr uint8_t kFromServer = 0;
constexpr uint8_t kStartOfData = 4;
constexpr uint8_t kEndOfData = 5;

// The key codes of the keys the hook follows, as the X server maps them.
struct Keys {
    std::map<xcb_keycode_t, HookKey> shortcuts;
    std::map<xcb_keycode_t, bool> controls;
};

// A keysym may be on several keys, and each of its key codes is mapped. The lists xcb returns end
// at XCB_NO_SYMBOL and are freed here.
Keys keysOf(xcb_connection_t* connection) {
    Keys keys;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    const auto each = [symbols](xcb_keysym_t symbol, const auto& use) {
        xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols, symbol);
        for (xcb_keycode_t* code = codes; code && *code != XCB_NO_SYMBOL; ++code) {
            use(*code);
        }
        std::free(codes);
    };
    for (const auto& [symbol, key] :
         {std::pair{XK_h, HookKey::CtrlH}, std::pair{XK_Left, HookKey::CtrlLeft},
          std::pair{XK_Right, HookKey::CtrlRight}}) {
        each(symbol, [&keys, key = key](xcb_keycode_t code) { keys.shortcuts[code] = key; });
    }
    for (const xcb_keysym_t symbol : {XK_Control_L, XK_Control_R}) {
        each(symbol, [&keys](xcb_keycode_t code) { keys.controls[code] = true; });
    }
    xcb_key_symbols_free(symbols);
    return keys;
}

}  // namespace

struct X11KeyboardHook::Impl {
    ~Impl() { stop(); }

    // Disabling on the control connection makes the server end the stream on the data connection,
    // which lets the reader leave its loop. The context is freed only after the join, and both
    // connections close last. A second call does nothing, since the pointers and context are
    // cleared.
    void stop() {
        if (control && context) {
            xcb_record_disable_context(control, context);
            xcb_flush(control);
        }
        if (reader.joinable()) {
            reader.join();
        }
        if (control && context) {
            xcb_record_free_context(control, context);
            xcb_flush(control);
        }
        for (xcb_connection_t* connection : {data, control}) {
            if (connection) {
                xcb_disconnect(connection);
            }
        }
        data = control = nullptr;
        context = 0;
    }

    // Reader thread: the recorded events until the recording is stopped.
    void read(xcb_record_enable_context_cookie_t cookie) {
        // Control presses minus releases, floored at zero: pressing both Control keys and
        // releasing one leaves 1, so Control still counts as held.
        int controlsDown = 0;
        while (auto* reply = xcb_record_enable_context_reply(data, cookie, nullptr)) {
            if (reply->category == kFromServer) {
                const uint8_t* event = xcb_record_enable_context_data(reply);
                const int length = xcb_record_enable_context_data_length(reply);
                // Recorded events come whole, 32 bytes each.
                for (int at = 0; at + 32 <= length; at += 32) {
                    // The high bit only marks a sent event; byte 1 of a key event is its key code.
                    const uint8_t type = event[at] & 0x7F;
                    const xcb_keycode_t code = event[at + 1];
                    if (keys.controls.count(code)) {
                        controlsDown += type == XCB_KEY_PRESS ? 1 : -1;
                        controlsDown = std::max(controlsDown, 0);
                    } else if (type == XCB_KEY_PRESS && controlsDown > 0) {
                        const auto shortcut = keys.shortcuts.find(code);
                        if (shortcut != keys.shortcuts.end()) {
                            report(shortcut->second);
                        }
                    }
                }
            }
            // The end-of-data reply closes the stream once stop has disabled the context.
            const bool ended = reply->category == kEndOfData;
            std::free(reply);
            if (ended) {
                break;
            }
        }
    }

    void report(HookKey key) {
        // Queued to the receiver, which lives on start's thread; once the hook's destructor
        // deletes it, pending reports are dropped.
        QMetaObject::invokeMethod(
            receiver,
            [receiver = QPointer<QObject>(receiver), handler = onKey, key] {
                if (receiver) {
                    handler(key);
                }
            },
            Qt::QueuedConnection);
    }

    xcb_connection_t* control = nullptr;
    xcb_connection_t* data = nullptr;
    xcb_record_context_t context = 0;
    Keys keys;
    KeyHandler onKey;
    // Lives on the thread that started the hook, where the handler runs.
    QObject* receiver = nullptr;
    std::thread reader;
};

X11KeyboardHook::X11KeyboardHook() : _impl(std::make_unique<Impl>()) {}

X11KeyboardHook::~X11KeyboardHook() {
    _impl->stop();
    delete _impl->receiver;
}

bool X11KeyboardHook::start(KeyHandler onKey) {
    Impl& hook = *_impl;
    // A second start tears the earlier recording down first.
    hook.stop();
    hook.control = xcb_connect(nullptr, nullptr);
    hook.data = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(hook.control) || xcb_connection_has_error(hook.data)) {
        qWarning() << "keyboard hook: cannot connect to the X display";
        hook.stop();
        return false;
    }
    const xcb_query_extension_reply_t* record =
        xcb_get_extension_data(hook.control, &xcb_record_id);
    if (!record || !record->present) {
        qWarning() << "keyboard hook: the X server has no RECORD extension";
        hook.stop();
        return false;
    }
    hook.keys = keysOf(hook.control);
    hook.context = xcb_generate_id(hook.control);
    xcb_record_range_t range{};
    range.device_events.first = XCB_KEY_PRESS;
    range.device_events.last = XCB_KEY_RELEASE;
    const xcb_record_client_spec_t everyone = XCB_RECORD_CS_ALL_CLIENTS;
    xcb_generic_error_t* error = xcb_request_check(
        hook.control,
        xcb_record_create_context_checked(hook.control, hook.context, 0, 1, 1, &everyone, &range));
    if (error) {
        qWarning() << "keyboard hook: the X server refused the recording, error"
                   << error->error_code;
        std::free(error);
        // Cleared so that stop neither disables nor frees a context the server refused.
        hook.context = 0;
        hook.stop();
        return false;
    }
    // Made on the first start's thread and kept for later starts.
    if (!hook.receiver) {
        hook.receiver = new QObject;
    }
    hook.onKey = std::move(onKey);
    const auto cookie = xcb_record_enable_context(hook.data, hook.context);
    // The recording runs once the server says so: keys typed from then on are seen.
    auto* first = xcb_record_enable_context_reply(hook.data, cookie, nullptr);
    const bool started = first && first->category == kStartOfData;
    std::free(first);
    if (!started) {
        qWarning() << "keyboard hook: the X server did not start the recording";
        hook.stop();
        return false;
    }
    // The thread holds a reference to Impl, which stays at one address in the unique_ptr until the
    // destructor's stop has joined the thread.
    hook.reader = std::thread([&hook, cookie] { hook.read(cookie); });
    return true;
}

}  // namespace orla::core
