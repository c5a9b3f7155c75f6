#pragma once

// Thread-safe signals and slots.
//
// Emission works on a snapshot of the slot list (copy-on-write), so slots run without the
// signal's lock held: a slot may connect, disconnect (itself or others) or emit again without
// deadlocking, and other threads may connect or disconnect while an emission is running.
//
// Guarantees:
//  - slots run synchronously in the emitting thread, in connection order;
//  - a slot disconnected before an emission begins never runs in that emission; a slot that is
//    disconnected by another thread while an emission is already under way may still run once;
//  - a slot connected during an emission is first called by the next emission;
//  - an exception thrown by a slot propagates to the emitter and the remaining slots are skipped.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

namespace sigslot {

template <typename Lockable, typename... Args>
class signal_base;

namespace detail {

// Lock policy for signals only ever used from one thread.
struct null_mutex {
    void lock() noexcept {}
    void unlock() noexcept {}
    bool try_lock() noexcept { return true; }
};

// One emission feeds every slot, so slots see the arguments as lvalues: by-value arguments as
// const references, reference arguments as they are.
template <typename T>
using pass_t = std::conditional_t<std::is_reference_v<T>, std::remove_reference_t<T>&, const T&>;

template <typename>
inline constexpr bool always_false = false;

// What a slot sees of its signal: just enough to drop itself from the slot list.
class cleanable {
public:
    virtual ~cleanable() = default;
    virtual void purge() noexcept = 0;
};

// Flags shared by a slot and every connection handle to it. Handles hold it weakly, so they stay
// usable after the signal (and with it the slot) is gone.
class slot_state {
public:
    explicit slot_state(std::weak_ptr<cleanable> owner) noexcept : owner_(std::move(owner)) {}
    virtual ~slot_state() = default;
    slot_state(const slot_state&) = delete;
    slot_state& operator=(const slot_state&) = delete;

    bool connected() const noexcept { return connected_.load(std::memory_order_acquire); }

    bool disconnect() noexcept {
        if (!connected_.exchange(false, std::memory_order_acq_rel)) {
            return false;
        }
        // The owner is held weakly: the signal may already be gone, and then there is no list.
        if (auto owner = owner_.lock()) {
            owner->purge();
        }
        return true;
    }

    // For a slot the signal has already taken out of its list.
    void detach() noexcept { connected_.store(false, std::memory_order_release); }

    bool blocked() const noexcept { return blocked_.load(std::memory_order_acquire); }
    bool exchange_blocked(bool value) noexcept {
        return blocked_.exchange(value, std::memory_order_acq_rel);
    }

    // True once a tracked object is gone; such a slot will never run again.
    virtual bool expired() const noexcept { return false; }

private:
    const std::weak_ptr<cleanable> owner_;
    std::atomic<bool> connected_{true};
    std::atomic<bool> blocked_{false};
};

}  // namespace detail

class connection_blocker;

// Copyable handle to one connected slot. Every operation is safe at any time, including after
// the signal was destroyed (the handle then reports "not connected").
class connection {
public:
    connection() noexcept = default;

    bool valid() const noexcept { return !state_.expired(); }
    bool connected() const noexcept {
        const auto s = state_.lock();
        return s && s->connected();
    }
    // Returns true if this call is the one that disconnected the slot.
    bool disconnect() const noexcept {
        const auto s = state_.lock();
        return s && s->disconnect();
    }
    bool blocked() const noexcept {
        const auto s = state_.lock();
        return s && s->blocked();
    }
    void block() const noexcept { exchange_blocked(true); }
    void unblock() const noexcept { exchange_blocked(false); }

    // Blocks the slot until the returned object is destroyed.
    [[nodiscard]] connection_blocker blocker() const noexcept;

private:
    template <typename, typename...>
    friend class signal_base;
    friend class connection_blocker;

    explicit connection(std::weak_ptr<detail::slot_state> state) noexcept
        : state_(std::move(state)) {}

    bool exchange_blocked(bool value) const noexcept {
        const auto s = state_.lock();
        return s && s->exchange_blocked(value);
    }

    std::weak_ptr<detail::slot_state> state_;
};

// Blocks a connection for its lifetime and then restores the previous blocked state, so nested
// blockers on the same connection unwind correctly.
class connection_blocker {
public:
    connection_blocker() noexcept = default;
    explicit connection_blocker(connection c) noexcept
        : conn_(std::move(c)), was_blocked_(conn_.exchange_blocked(true)) {}
    ~connection_blocker() { release(); }

    connection_blocker(const connection_blocker&) = delete;
    connection_blocker& operator=(const connection_blocker&) = delete;
    connection_blocker(connection_blocker&& other) noexcept
        : conn_(std::exchange(other.conn_, connection{})), was_blocked_(other.was_blocked_) {}
    connection_blocker& operator=(connection_blocker&& other) noexcept {
        if (this != &other) {
            release();
            conn_ = std::exchange(other.conn_, connection{});
            was_blocked_ = other.was_blocked_;
        }
        return *this;
    }

private:
    void release() noexcept {
        if (!was_blocked_) {
            conn_.unblock();
        }
        conn_ = connection{};
    }

    connection conn_;
    bool was_blocked_ = true;
};

inline connection_blocker connection::blocker() const noexcept {
    return connection_blocker{*this};
}

// Owning connection: disconnects when destroyed or overwritten. Movable, not copyable.
class scoped_connection {
public:
    scoped_connection() noexcept = default;
    // Implicit on purpose: `scoped_connection c = sig.connect(...);`
    scoped_connection(connection c) noexcept : conn_(std::move(c)) {}
    ~scoped_connection() { conn_.disconnect(); }

    scoped_connection(const scoped_connection&) = delete;
    scoped_connection& operator=(const scoped_connection&) = delete;
    scoped_connection(scoped_connection&& other) noexcept
        : conn_(std::exchange(other.conn_, connection{})) {}
    scoped_connection& operator=(scoped_connection&& other) noexcept {
        if (this != &other) {
            conn_.disconnect();
            conn_ = std::exchange(other.conn_, connection{});
        }
        return *this;
    }
    scoped_connection& operator=(connection c) noexcept {
        conn_.disconnect();
        conn_ = std::move(c);
        return *this;
    }

    // Gives up ownership without disconnecting.
    connection release() noexcept { return std::exchange(conn_, connection{}); }
    const connection& get() const noexcept { return conn_; }

    bool valid() const noexcept { return conn_.valid(); }
    bool connected() const noexcept { return conn_.connected(); }
    bool disconnect() noexcept { return conn_.disconnect(); }
    bool blocked() const noexcept { return conn_.blocked(); }
    void block() noexcept { conn_.block(); }
    void unblock() noexcept { conn_.unblock(); }
    [[nodiscard]] connection_blocker blocker() const noexcept { return conn_.blocker(); }

private:
    connection conn_;
};

namespace detail {

template <typename... Args>
class slot_base : public slot_state {
public:
    using slot_state::slot_state;
    virtual void call(pass_t<Args>... args) = 0;
};

template <typename F, typename... Args>
class callable_slot final : public slot_base<Args...> {
public:
    template <typename G>
    callable_slot(std::weak_ptr<cleanable> owner, G&& f)
        : slot_base<Args...>(std::move(owner)), f_(std::forward<G>(f)) {}
    void call(pass_t<Args>... args) override { std::invoke(f_, args...); }

private:
    F f_;
};

// A slot that receives its own connection first, so it can disconnect itself.
template <typename F, typename... Args>
class extended_slot final : public slot_base<Args...> {
public:
    template <typename G>
    extended_slot(std::weak_ptr<cleanable> owner, G&& f)
        : slot_base<Args...>(std::move(owner)), f_(std::forward<G>(f)) {}
    // Called once, before the slot is published to emitters.
    void bind(connection self) noexcept { self_ = std::move(self); }
    void call(pass_t<Args>... args) override {
        // A copy per call: emitters on several threads must not share one mutable handle.
        connection self = self_;
        std::invoke(f_, self, args...);
    }

private:
    F f_;
    connection self_;
};

template <typename Pmf, typename Ptr, typename... Args>
class member_slot final : public slot_base<Args...> {
public:
    member_slot(std::weak_ptr<cleanable> owner, Pmf pmf, Ptr obj)
        : slot_base<Args...>(std::move(owner)), pmf_(pmf), obj_(obj) {}
    void call(pass_t<Args>... args) override { std::invoke(pmf_, obj_, args...); }

private:
    Pmf pmf_;
    Ptr obj_;
};

// Runs `f` only while the tracked object lives, and keeps it alive for the duration of the call.
// For a member function pointer the tracked object is also the receiver.
template <typename F, typename T, typename... Args>
class tracked_slot final : public slot_base<Args...> {
public:
    template <typename G>
    tracked_slot(std::weak_ptr<cleanable> owner, G&& f, std::weak_ptr<T> tracked)
        : slot_base<Args...>(std::move(owner)),
          f_(std::forward<G>(f)),
          tracked_(std::move(tracked)) {}

    void call(pass_t<Args>... args) override {
        const auto keep = tracked_.lock();
        if (!keep) {
            this->disconnect();
            return;
        }
        if constexpr (std::is_member_function_pointer_v<F>) {
            std::invoke(f_, keep.get(), args...);
        } else {
            std::invoke(f_, args...);
        }
    }
    bool expired() const noexcept override { return tracked_.expired(); }

private:
    F f_;
    std::weak_ptr<T> tracked_;
};

template <typename T>
struct tracker_traits : std::false_type {};
template <typename T>
struct tracker_traits<std::weak_ptr<T>> : std::true_type {
    using element = T;
};
template <typename T>
struct tracker_traits<std::shared_ptr<T>> : std::true_type {
    using element = T;
};

template <typename T>
struct is_signal : std::false_type {};
template <typename L, typename... A>
struct is_signal<signal_base<L, A...>> : std::true_type {};

// A chained signal is held by pointer: signals are not copyable, and the target must be the
// caller's object.
template <typename S>
struct signal_forwarder {
    S* target;
    template <typename... A>
    void operator()(A&&... args) const {
        (*target)(std::forward<A>(args)...);
    }
};

template <typename F>
decltype(auto) as_callable(F&& f) {
    if constexpr (is_signal<std::decay_t<F>>::value) {
        static_assert(std::is_lvalue_reference_v<F>,
                      "a chained signal is held by reference: pass an lvalue that outlives the "
                      "connection");
        return signal_forwarder<std::remove_reference_t<F>>{&f};
    } else {
        return std::forward<F>(f);
    }
}

template <typename Lockable, typename... Args>
class signal_state final : public cleanable {
public:
    using slot_ptr = std::shared_ptr<slot_base<Args...>>;
    using slot_list = std::vector<slot_ptr>;
    using list_ptr = std::shared_ptr<const slot_list>;

    list_ptr snapshot() const {
        std::lock_guard<Lockable> lock(mutex_);
        return slots_;
    }

    void add(slot_ptr slot) {
        list_ptr old;
        {
            std::lock_guard<Lockable> lock(mutex_);
            auto next = std::make_shared<slot_list>();
            next->reserve((slots_ ? slots_->size() : 0) + 1);
            copy_connected(*next);
            next->push_back(std::move(slot));
            old = std::exchange(slots_, std::move(next));
        }
        // `old` is released here, outside the lock: dropping it may destroy slots whose captures
        // disconnect from this very signal.
    }

    void purge() noexcept override {
        list_ptr old;
        try {
            std::lock_guard<Lockable> lock(mutex_);
            if (!slots_ || count_connected() == slots_->size()) {
                return;
            }
            auto next = std::make_shared<slot_list>();
            next->reserve(slots_->size());
            copy_connected(*next);
            old = std::exchange(slots_, std::move(next));
        } catch (...) {
            // Out of memory: the slot is already flagged disconnected, so emitters skip it and
            // the next successful rebuild drops it.
        }
    }

    list_ptr take_all() {
        std::lock_guard<Lockable> lock(mutex_);
        return std::exchange(slots_, nullptr);
    }

private:
    std::size_t count_connected() const {
        std::size_t n = 0;
        for (const auto& s : *slots_) {
            n += s->connected() ? 1 : 0;
        }
        return n;
    }
    void copy_connected(slot_list& out) const {
        if (!slots_) {
            return;
        }
        for (const auto& s : *slots_) {
            if (s->connected()) {
                out.push_back(s);
            }
        }
    }

    mutable Lockable mutex_;
    list_ptr slots_;
};

}  // namespace detail

// A signal with arguments `Args...`, guarded by `Lockable` (std::mutex, or detail::null_mutex for
// single-threaded use). Not copyable. Movable, but moving is not thread-safe: no other thread may
// use either signal during the move. Connections follow the moved signal; a moved-from signal is
// empty and may be reused.
template <typename Lockable, typename... Args>
class signal_base {
    using state_type = detail::signal_state<Lockable, Args...>;

public:
    using lock_type = Lockable;

    signal_base() : state_(std::make_shared<state_type>()) {}
    ~signal_base() { disconnect_all_slots(); }

    signal_base(const signal_base&) = delete;
    signal_base& operator=(const signal_base&) = delete;

    signal_base(signal_base&& other) noexcept
        : state_(std::move(other.state_)), blocked_(other.blocked_.load()) {}
    signal_base& operator=(signal_base&& other) noexcept {
        if (this != &other) {
            disconnect_all_slots();
            state_ = std::move(other.state_);
            blocked_.store(other.blocked_.load());
        }
        return *this;
    }

    // Calls every connected, unblocked slot in connection order, in this thread.
    void operator()(Args... args) const {
        if (blocked_.load(std::memory_order_acquire) || !state_) {
            return;
        }
        // Only the snapshot is used from here on, so a slot may even destroy this signal: the
        // destructor flags the remaining slots disconnected and they are skipped.
        const auto slots = state_->snapshot();
        if (!slots) {
            return;
        }
        for (const auto& slot : *slots) {
            if (slot->connected() && !slot->blocked()) {
                slot->call(args...);
            }
        }
    }

    void emit(Args... args) const { (*this)(std::forward<Args>(args)...); }

    // Any callable (function, lambda, std::function, ...) taking the signal's arguments.
    // Another signal with compatible arguments may be passed as an lvalue: it is held by
    // reference and must outlive the connection (or use the tracked overload below).
    template <typename F>
    connection connect(F&& f) {
        using C = std::decay_t<decltype(detail::as_callable(std::forward<F>(f)))>;
        static_assert(std::is_invocable_v<C&, detail::pass_t<Args>...>,
                      "slot is not callable with the signal's arguments");
        return add(std::make_shared<detail::callable_slot<C, Args...>>(
            owner(), detail::as_callable(std::forward<F>(f))));
    }

    // (&Class::method, Class* obj): `obj` must outlive the connection.
    // (&Class::method, weak_ptr/shared_ptr<Class>): tracked, see below.
    // (callable, weak_ptr/shared_ptr<T>): the slot runs only while the tracked object lives, which
    // is kept alive during the call; once it has expired the slot is dropped. A shared_ptr is only
    // observed, never kept.
    template <typename F, typename T>
    connection connect(F&& f, T&& target) {
        using Fd = std::decay_t<F>;
        using Td = std::decay_t<T>;
        if constexpr (std::is_member_function_pointer_v<Fd> && std::is_pointer_v<Td>) {
            static_assert(std::is_invocable_v<Fd, Td, detail::pass_t<Args>...>,
                          "member function is not callable with the signal's arguments");
            return add(std::make_shared<detail::member_slot<Fd, Td, Args...>>(owner(), f, target));
        } else if constexpr (detail::tracker_traits<Td>::value) {
            using E = typename detail::tracker_traits<Td>::element;
            std::weak_ptr<E> tracked(target);
            if constexpr (std::is_member_function_pointer_v<Fd>) {
                static_assert(std::is_invocable_v<Fd, E*, detail::pass_t<Args>...>,
                              "member function is not callable with the signal's arguments");
                return add(std::make_shared<detail::tracked_slot<Fd, E, Args...>>(
                    owner(), f, std::move(tracked)));
            } else {
                using C = std::decay_t<decltype(detail::as_callable(std::forward<F>(f)))>;
                static_assert(std::is_invocable_v<C&, detail::pass_t<Args>...>,
                              "slot is not callable with the signal's arguments");
                return add(std::make_shared<detail::tracked_slot<C, E, Args...>>(
                    owner(), detail::as_callable(std::forward<F>(f)), std::move(tracked)));
            }
        } else {
            static_assert(detail::always_false<Td>,
                          "connect(f, x): x must be an object pointer (with a member function) or "
                          "a std::weak_ptr / std::shared_ptr to track");
        }
    }

    // A callable taking (connection&, Args...), so the slot can manage its own connection.
    template <typename F>
    connection connect_extended(F&& f) {
        using C = std::decay_t<F>;
        static_assert(std::is_invocable_v<C&, connection&, detail::pass_t<Args>...>,
                      "extended slot must take (connection&, signal arguments...)");
        auto slot =
            std::make_shared<detail::extended_slot<C, Args...>>(owner(), std::forward<F>(f));
        slot->bind(connection(slot));
        return add(std::move(slot));
    }

    void disconnect_all_slots() noexcept {
        if (!state_) {
            return;
        }
        const auto old = state_->take_all();
        if (old) {
            // Flag them too, so an emission already holding a snapshot skips them.
            for (const auto& slot : *old) {
                slot->detach();
            }
        }
    }

    // Number of slots that can still run.
    std::size_t slot_count() const {
        if (!state_) {
            return 0;
        }
        const auto slots = state_->snapshot();
        std::size_t n = 0;
        if (slots) {
            for (const auto& slot : *slots) {
                n += (slot->connected() && !slot->expired()) ? 1 : 0;
            }
        }
        return n;
    }

    void block() noexcept { blocked_.store(true, std::memory_order_release); }
    void unblock() noexcept { blocked_.store(false, std::memory_order_release); }
    bool blocked() const noexcept { return blocked_.load(std::memory_order_acquire); }

private:
    std::weak_ptr<detail::cleanable> owner() {
        if (!state_) {
            state_ = std::make_shared<state_type>();  // reuse of a moved-from signal
        }
        return state_;
    }

    connection add(std::shared_ptr<detail::slot_base<Args...>> slot) {
        connection handle(slot);
        state_->add(std::move(slot));
        return handle;
    }

    std::shared_ptr<state_type> state_;
    std::atomic<bool> blocked_{false};
};

template <typename... Args>
using signal = signal_base<std::mutex, Args...>;

// Single-threaded flavour: no locking at all.
template <typename... Args>
using signal_st = signal_base<detail::null_mutex, Args...>;

}  // namespace sigslot
