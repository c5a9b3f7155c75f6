/*
 * Tests the sigslot signal library: every connect form on the locking and the single-threaded
 * signal, argument passing, slot order, tracked objects, connection handles and blockers,
 * scoped_connection, chained signals, changes made by slots during an emission, and concurrent
 * use. The typed suite runs one table of connect cases against both signal types. The threading
 * tests run background emitter threads that number each emission from a shared counter. Whoever
 * disconnects a slot takes a number right after, and CallLog checks that no call of that slot
 * carries a later number.
 */
#include <sigslot/signal.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using sigslot::connection;
using sigslot::scoped_connection;
using Sink = std::vector<int>;

// Polls `cond` until it holds or the deadline passes; threads make progress at their own pace.
using Clock = std::chrono::steady_clock;

// Polls `cond` until it holds or the deadline passes; threads make progress at their own pace.
bool wait_until(const std::function<bool()>& cond, Clock::time_point deadline) {
    // Returns true as soon as `cond` holds. Past the deadline it checks once more, so a condition
    // that turned true at the last moment still counts; false means it still failed after the
    // deadline.
    while (!cond()) {
        if (Clock::now() > deadline) {
            return cond();
        }
        std::this_thread::yield();
    }
    return true;
}

// Free-function slots have no capture, so they write through this global; each free-function case
// points it at its own sink before connecting.
Sink* g_sink = nullptr;
void free_slot(int v) {
    g_sink->push_back(v);
}

// Supplies member-function targets, both non-const and const, for the raw-pointer and tracked
// connect overloads.
struct Receiver {
    Sink* sink;
    void on(int v) { sink->push_back(v); }
    void on_const(int v) const { sink->push_back(v); }
};

// A function object that the callable overload stores by value.
struct Appender {
    Sink* sink;
    void operator()(int v) const { sink->push_back(v); }
};

// ---------------------------------------------------------------------------------------------
// Every way of connecting, on the locking and the single-threaded signal alike.

template <typename Sig>
struct ConnectCase {
    // Shown by SCOPED_TRACE, so a failure names the connect form.
    const char* name;
    // Connects a slot that appends the emitted value to the sink; `keep` holds what it needs.
    std::function<connection(Sig&, Sink&, std::shared_ptr<void>& keep)> connect;
};

// Builds a fresh table per signal type. Each entry connects one slot that appends exactly the
// emitted value, so every case must produce the same sink contents. Anything the slot depends on
// (receiver, tracked owner, inner signal) is parked in `keep`, which lives for the whole case.
template <typename Sig>
std::vector<ConnectCase<Sig>> connect_cases() {
    using K = std::shared_ptr<void>;
    return {
        {"free function pointer",
         [](Sig& s, Sink& sink, K&) {
             g_sink = &sink;
             return s.connect(&free_slot);
         }},
        {"free function reference",
         [](Sig& s, Sink& sink, K&) {
             g_sink = &sink;
             return s.connect(free_slot);
         }},
        {"lambda",
         [](Sig& s, Sink& sink, K&) { return s.connect([&sink](int v) { sink.push_back(v); }); }},
        {"mutable lambda",
         [](Sig& s, Sink& sink, K&) {
             // The slot is invoked through a non-const reference, so a mutable lambda may update
             // its capture. `total - before` equals `v`, so the sink still gets the plain value:
             // after 5 then 7, total is 12 and the pushes are 5 and 7.
             return s.connect([&sink, total = 0](int v) mutable {
                 const int before = total;
                 total += v;
                 sink.push_back(total - before);
             });
         }},
        {"lambda taking a wider type",
         [](Sig& s, Sink& sink, K&) {
             // The const int& that slots receive converts to long long, so the invocability check
             // in connect passes.
             return s.connect([&sink](long long v) { sink.push_back(static_cast<int>(v)); });
         }},
        {"std::function",
         [](Sig& s, Sink& sink, K&) {
             std::function<void(int)> f = [&sink](int v) { sink.push_back(v); };
             // An lvalue std::function is decayed, so the slot holds its own copy of `f`, which
             // goes out of scope right after.
             return s.connect(f);
         }},
        {"function object", [](Sig& s, Sink& sink, K&) { return s.connect(Appender{&sink}); }},
        {"member, raw pointer",
         [](Sig& s, Sink& sink, K& keep) {
             auto r = std::make_shared<Receiver>(Receiver{&sink});
             keep = r;
             // The raw-pointer overload stores the pointer unowned; `keep` owns the receiver so
             // the pointer stays valid.
             return s.connect(&Receiver::on, r.get());
         }},
        {"const member, pointer to const",
         [](Sig& s, Sink& sink, K& keep) {
             auto r = std::make_shared<Receiver>(Receiver{&sink});
             keep = r;
             // A pointer to const with a const member function: the member_slot is instantiated
             // with the const pointer type.
             return s.connect(&Receiver::on_const, static_cast<const Receiver*>(r.get()));
         }},
        {"member, tracked by shared_ptr",
         [](Sig& s, Sink& sink, K& keep) {
             auto r = std::make_shared<Receiver>(Receiver{&sink});
             keep = r;
             // A shared_ptr target goes to the tracked branch, where only a weak_ptr is stored;
             // `keep` is therefore the only owner.
             return s.connect(&Receiver::on, r);
         }},
        {"member, tracked by weak_ptr",
         [](Sig& s, Sink& sink, K& keep) {
             auto r = std::make_shared<Receiver>(Receiver{&sink});
             keep = r;
             return s.connect(&Receiver::on, std::weak_ptr<Receiver>(r));
         }},
        {"lambda, tracked by weak_ptr<void>",
         [](Sig& s, Sink& sink, K& keep) {
             keep = std::make_shared<int>(0);
             // Tracking through weak_ptr<void> works with any owner. The callable is not a member
             // pointer, so it is invoked without the tracked pointer.
             return s.connect([&sink](int v) { sink.push_back(v); }, std::weak_ptr<void>(keep));
         }},
        {"lambda, tracked by shared_ptr",
         [](Sig& s, Sink& sink, K& keep) {
             auto owner = std::make_shared<int>(0);
             keep = owner;
             return s.connect([&sink](int v) { sink.push_back(v); }, owner);
         }},
        {"extended lambda",
         [](Sig& s, Sink& sink, K&) {
             // While the slot runs, its own handle still reports connected, so the sink gets `v`.
             // After disconnect the slot never runs again, so `-v` never appears.
             return s.connect_extended(
                 [&sink](connection& self, int v) { sink.push_back(self.connected() ? v : -v); });
         }},
        {"chained signal",
         [](Sig& s, Sink& sink, K& keep) {
             // The outer signal holds `*inner` only by pointer. `keep` owns the inner signal so it
             // outlives the connection, as the lvalue rule in connect requires.
             auto inner = std::make_shared<Sig>();
             inner->connect([&sink](int v) { sink.push_back(v); });
             keep = inner;
             return s.connect(*inner);
         }},
        {"chained signal, tracked",
         [](Sig& s, Sink& sink, K& keep) {
             auto inner = std::make_shared<Sig>();
             inner->connect([&sink](int v) { sink.push_back(v); });
             keep = inner;
             // The same chained signal, tracked as well: the shared_ptr becomes a weak_ptr<Sig>,
             // and the forwarder runs only while the inner signal lives.
             return s.connect(*inner, inner);
         }},
    };
}

template <typename Sig>
class ConnectFormsTest : public ::testing::Test {};
using SignalTypes = ::testing::Types<sigslot::signal<int>, sigslot::signal_st<int>>;
TYPED_TEST_SUITE(ConnectFormsTest, SignalTypes);

// Each case gets a new signal, so slot_count counts only that case's slot. Both emission spellings
// must reach it. Disconnect returns true only for the call that actually disconnects, and a later
// emission reaches nothing.
TYPED_TEST(ConnectFormsTest, EachFormReceivesEmissionsUntilDisconnected) {
    for (const auto& c : connect_cases<TypeParam>()) {
        SCOPED_TRACE(c.name);
        TypeParam sig;
        Sink sink;
        std::shared_ptr<void> keep;
        const connection conn = c.connect(sig, sink, keep);
        EXPECT_TRUE(conn.connected());
        EXPECT_EQ(sig.slot_count(), 1u);

        sig(5);
        sig.emit(7);
        EXPECT_EQ(sink, (Sink{5, 7}));

        EXPECT_TRUE(conn.disconnect());
        EXPECT_FALSE(conn.disconnect());
        EXPECT_FALSE(conn.connected());
        EXPECT_EQ(sig.slot_count(), 0u);
        sink.clear();
        sig(9);
        EXPECT_TRUE(sink.empty());
    }
}

TYPED_TEST(ConnectFormsTest, RecursiveEmissionReachesEveryLevel) {
    TypeParam sig;
    Sink depths;
    Sink seen_by_second;
    sig.connect([&](int depth) {
        depths.push_back(depth);
        if (depth > 0) {
            sig(depth - 1);
        }
    });
    sig.connect([&](int depth) { seen_by_second.push_back(depth); });

    // Trace: the first slot records 3 and emits 2 before returning, and so on down to 0. The
    // depth-0 emission's second slot runs first, then each outer emission resumes its own loop.
    // That gives the second slot 0,1,2,3.
    sig(3);
    EXPECT_EQ(depths, (Sink{3, 2, 1, 0}));
    // The innermost emission finishes first.
    EXPECT_EQ(seen_by_second, (Sink{0, 1, 2, 3}));
}

// Every outer emission holds a snapshot that still contains `later`, but the depth-0 call flags it
// disconnected. Each loop checks connected() before calling, so after sig(2) reaches sig(0), no
// level runs it.
TYPED_TEST(ConnectFormsTest, SlotDisconnectedInNestedEmissionIsSkippedByOuterOne) {
    TypeParam sig;
    int later_calls = 0;
    connection later;
    sig.connect([&](int depth) {
        if (depth > 0) {
            sig(depth - 1);
        } else {
            later.disconnect();
        }
    });
    later = sig.connect([&](int) { ++later_calls; });

    sig(2);
    EXPECT_EQ(later_calls, 0);
}

// ---------------------------------------------------------------------------------------------
// Arguments.

struct CopyCounter {
    // Counts copies through a shared counter. The user-declared copy constructor suppresses the
    // implicit move constructor, so moves are counted too.
    int* copies;
    explicit CopyCounter(int* c) : copies(c) {}
    CopyCounter(const CopyCounter& o) : copies(o.copies) { ++*copies; }
    CopyCounter& operator=(const CopyCounter&) = default;
};

// On a by-value signal, every slot receives the same const std::string&. The first slot's by-value
// parameter is its own copy, so its "!" never reaches the second slot.
TEST(ArgumentTest, ByValueSlotGetsItsOwnCopy) {
    sigslot::signal<std::string> sig;
    std::vector<std::string> seen;
    sig.connect([&](std::string s) {
        s += "!";
        seen.push_back(s);
    });
    sig.connect([&](const std::string& s) { seen.push_back(s); });
    sig("hi");
    EXPECT_EQ(seen, (std::vector<std::string>{"hi!", "hi"}));
}

// A reference argument stays a reference, so each of the three slots increments the caller's
// variable: 10 becomes 13.
TEST(ArgumentTest, ReferenceArgumentIsSharedWithCaller) {
    sigslot::signal<int&> sig;
    for (int i = 0; i < 3; ++i) {
        sig.connect([](int& v) { ++v; });
    }
    int value = 10;
    sig(value);
    EXPECT_EQ(value, 13);
}

// operator() takes its arguments by value and passes lvalues on to slots. A by-value signal
// therefore costs one copy at the call however many slots run, and a reference signal costs none.
TEST(ArgumentTest, EmissionDoesNotCopyPerSlot) {
    struct Case {
        const char* name;
        std::function<void(int& copies)> run;
        int expected_copies;
    };
    const std::vector<Case> cases = {
        {"const reference signal",
         [](int& copies) {
             sigslot::signal<const CopyCounter&> sig;
             for (int i = 0; i < 3; ++i) {
                 sig.connect([](const CopyCounter&) {});
             }
             const CopyCounter c(&copies);
             sig(c);
         },
         0},
        {"by-value signal, slots take const reference",
         [](int& copies) {
             sigslot::signal<CopyCounter> sig;
             for (int i = 0; i < 3; ++i) {
                 sig.connect([](const CopyCounter&) {});
             }
             const CopyCounter c(&copies);
             sig(c);  // the one copy is the emit parameter itself
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int copies = 0;
        c.run(copies);
        EXPECT_EQ(copies, c.expected_copies);
    }
}

// The unique_ptr is moved into operator()'s parameter, and each slot sees it as a const reference.
// Both slots read the same pointee 7, which no slot can take.
TEST(ArgumentTest, MoveOnlyArgumentReachesEverySlot) {
    sigslot::signal<std::unique_ptr<int>> sig;
    Sink seen;
    sig.connect([&](const std::unique_ptr<int>& p) { seen.push_back(*p); });
    sig.connect([&](const std::unique_ptr<int>& p) { seen.push_back(*p + 1); });
    sig(std::make_unique<int>(7));
    EXPECT_EQ(seen, (Sink{7, 8}));
}

// An empty argument pack works with both emission spellings, and mixed value and reference
// arguments pass through unchanged.
TEST(ArgumentTest, NoAndSeveralArguments) {
    sigslot::signal<> none;
    int calls = 0;
    none.connect([&] { ++calls; });
    none();
    none.emit();
    EXPECT_EQ(calls, 2);

    sigslot::signal<int, const std::string&, double> many;
    std::string joined;
    many.connect([&](int i, const std::string& s, double d) {
        joined = std::to_string(i) + s + std::to_string(static_cast<int>(d));
    });
    many(1, "-", 2.0);
    EXPECT_EQ(joined, "1-2");
}

// ---------------------------------------------------------------------------------------------
// Ordering.

TEST(OrderingTest, SlotsRunInConnectionOrder) {
    // A rebuilt list keeps surviving slots in order and appends new ones. Dropping slot 2 and
    // adding 5 gives 0,1,3,4,5.
    sigslot::signal<> sig;
    Sink order;
    std::vector<connection> conns;
    for (int i = 0; i < 5; ++i) {
        conns.push_back(sig.connect([&order, i] { order.push_back(i); }));
    }
    sig();
    EXPECT_EQ(order, (Sink{0, 1, 2, 3, 4}));

    order.clear();
    conns[2].disconnect();
    sig.connect([&order] { order.push_back(5); });
    sig();
    EXPECT_EQ(order, (Sink{0, 1, 3, 4, 5}));
}

// ---------------------------------------------------------------------------------------------
// Tracking.

TEST(TrackingTest, ExpiredObjectIsSkippedAndItsSlotDropped) {
    // After the receiver is reset, the tracked slot is still in the list, but slot_count skips it
    // through expired(). The next emission finds the lock empty and the slot disconnects itself,
    // so the handle reports not connected.
    struct Case {
        const char* name;
        std::function<connection(sigslot::signal<int>&, const std::shared_ptr<Receiver>&)> connect;
    };
    const std::vector<Case> cases = {
        {"member by shared_ptr",
         [](auto& s, const auto& r) { return s.connect(&Receiver::on, r); }},
        {"member by weak_ptr",
         [](auto& s, const auto& r) {
             return s.connect(&Receiver::on, std::weak_ptr<Receiver>(r));
         }},
        {"lambda by weak_ptr<void>",
         [](auto& s, const auto& r) {
             Sink* sink = r->sink;
             return s.connect([sink](int v) { sink->push_back(v); }, std::weak_ptr<void>(r));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sigslot::signal<int> sig;
        Sink tracked_sink;
        Sink other_sink;
        auto receiver = std::make_shared<Receiver>(Receiver{&tracked_sink});
        const connection conn = c.connect(sig, receiver);
        sig.connect([&](int v) { other_sink.push_back(v); });

        sig(1);
        receiver.reset();
        EXPECT_EQ(sig.slot_count(), 1u);  // an expired slot no longer counts
        sig(2);

        EXPECT_EQ(tracked_sink, (Sink{1}));
        EXPECT_EQ(other_sink, (Sink{1, 2}));
        EXPECT_FALSE(conn.connected());  // dropped by the emission that found it expired
    }
}

// Neither tracked overload keeps a shared_ptr, so the test's own pointer stays the only owner.
TEST(TrackingTest, ConnectDoesNotExtendTrackedLifetime) {
    sigslot::signal<int> sig;
    Sink sink;
    auto receiver = std::make_shared<Receiver>(Receiver{&sink});
    sig.connect(&Receiver::on, receiver);
    sig.connect([](int) {}, receiver);
    EXPECT_EQ(receiver.use_count(), 1);
}

// `holder` points at the only outside owner of this object. release() drops that owner and then
// records whether the object survived. It can survive only because the tracked slot holds a lock
// for the duration of the call.
struct Releaser {
    Releaser(std::shared_ptr<Releaser>* h, bool* d, bool* a)
        : holder(h), destroyed(d), alive_after_release(a) {}
    Releaser(const Releaser&) = delete;
    Releaser& operator=(const Releaser&) = delete;
    std::shared_ptr<Releaser>* holder;
    bool* destroyed;
    bool* alive_after_release;
    ~Releaser() { *destroyed = true; }
    void release() {
        // Copy what is needed first: without the slot keeping us alive, `this` dies on reset.
        bool* const destroyed_flag = destroyed;
        bool* const result = alive_after_release;
        holder->reset();
        *result = !*destroyed_flag;
    }
};

// Both cases track `obj` weakly. During the call the slot's temporary lock is the last owner, so
// the object dies when the call returns, not inside release().
TEST(TrackingTest, TrackedObjectIsKeptAliveDuringTheCall) {
    struct Case {
        const char* name;
        std::function<void(sigslot::signal<>&, std::shared_ptr<Releaser>&)> connect;
    };
    const std::vector<Case> cases = {
        {"member by weak_ptr",
         [](auto& sig, auto& obj) {
             sig.connect(&Releaser::release, std::weak_ptr<Releaser>(obj));
         }},
        {"lambda by shared_ptr",
         [](auto& sig, auto& obj) {
             Releaser* raw = obj.get();
             sig.connect([raw] { raw->release(); }, obj);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sigslot::signal<> sig;
        bool destroyed = false;
        bool alive_after_release = false;
        std::shared_ptr<Releaser> obj;
        // Assigned after construction so the Releaser can store the address of `obj`, its only
        // owner.
        obj = std::make_shared<Releaser>(&obj, &destroyed, &alive_after_release);
        c.connect(sig, obj);

        sig();  // the slot drops the last outside owner while running
        EXPECT_TRUE(alive_after_release);
        EXPECT_TRUE(destroyed);
        EXPECT_EQ(obj, nullptr);
    }
}

// ---------------------------------------------------------------------------------------------
// Connection handles.

TEST(ConnectionTest, DefaultHandleIsInert) {
    // A default handle holds an empty weak_ptr, so every query is false and block or unblock does
    // nothing. The blocker records `false` and its destructor's unblock is a no-op.
    const connection c;
    EXPECT_FALSE(c.valid());
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(c.disconnect());
    EXPECT_FALSE(c.blocked());
    c.block();
    c.unblock();
    { auto b = c.blocker(); }
}

// Copies share one slot_state, so a block through `b` is seen through `a`. Only the first of the
// two disconnects returns true.
TEST(ConnectionTest, CopiesShareOneSlot) {
    sigslot::signal<> sig;
    int calls = 0;
    const connection a = sig.connect([&] { ++calls; });
    const connection b = a;
    b.block();
    EXPECT_TRUE(a.blocked());
    sig();
    EXPECT_EQ(calls, 0);
    a.unblock();
    sig();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(b.disconnect());
    EXPECT_FALSE(a.connected());
    EXPECT_FALSE(a.disconnect());
}

// A blocked slot stays connected and keeps its place; only calls to it are skipped.
TEST(ConnectionTest, BlockedSlotIsSkippedOthersRun) {
    sigslot::signal<int> sig;
    Sink first;
    Sink second;
    const connection c = sig.connect([&](int v) { first.push_back(v); });
    sig.connect([&](int v) { second.push_back(v); });
    c.block();
    EXPECT_TRUE(c.blocked());
    EXPECT_TRUE(c.connected());
    sig(1);
    c.unblock();
    sig(2);
    EXPECT_EQ(first, (Sink{2}));
    EXPECT_EQ(second, (Sink{1, 2}));
}

// Trace: the outer blocker records false, the inner one records true, so the inner one's release
// leaves the slot blocked. The move empties `outer`, and `moved` unblocks at the end of the scope.
// Only the third emission runs. A blocker made while already blocked restores the blocked state.
TEST(ConnectionTest, BlockersNestAndRestore) {
    sigslot::signal<> sig;
    int calls = 0;
    const connection c = sig.connect([&] { ++calls; });
    {
        auto outer = c.blocker();
        {
            auto inner = c.blocker();
            sig();
        }
        EXPECT_TRUE(c.blocked());  // the outer blocker still holds
        sig();
        auto moved = std::move(outer);
        EXPECT_TRUE(c.blocked());  // a moved-from blocker releases nothing
    }
    EXPECT_FALSE(c.blocked());
    sig();
    EXPECT_EQ(calls, 1);

    c.block();
    { auto b = c.blocker(); }
    EXPECT_TRUE(c.blocked());  // was blocked before the blocker, stays blocked
}

// The signal's destructor takes and detaches every slot. Its state and slots then go away, so the
// plain handle's weak_ptr expires. The scoped handle is left with nothing to disconnect.
TEST(ConnectionTest, HandleOutlivesSignal) {
    connection c;
    scoped_connection sc;
    {
        sigslot::signal<> sig;
        c = sig.connect([] {});
        sc = sig.connect([] {});
        EXPECT_TRUE(c.connected());
    }
    EXPECT_FALSE(c.valid());
    EXPECT_FALSE(c.connected());
    EXPECT_FALSE(c.disconnect());
    c.block();
    EXPECT_FALSE(c.blocked());
    EXPECT_FALSE(sc.connected());
}

TEST(ConnectionTest, HandleHeldBySlotOutlivesSignal) {
    // A slot keeping its own handle must not keep the signal's state alive.
    auto sig = std::make_unique<sigslot::signal<>>();
    // The handle holds its slot only weakly and the slot holds the signal state weakly. No
    // ownership cycle forms, so resetting the signal frees the slot and the observer expires.
    auto handle = std::make_shared<connection>();
    *handle = sig->connect([handle] { handle->disconnect(); });
    const connection observer = *handle;
    sig.reset();
    EXPECT_FALSE(observer.valid());
}

// ---------------------------------------------------------------------------------------------
// scoped_connection.

TEST(ScopedConnectionTest, DisconnectsOnDestruction) {
    // The scoped handle's destructor disconnects. A plain copy taken through get() observes it,
    // and the second emission calls nothing.
    sigslot::signal<> sig;
    int calls = 0;
    connection observer;
    {
        scoped_connection sc = sig.connect([&] { ++calls; });
        observer = sc.get();
        sig();
    }
    EXPECT_FALSE(observer.connected());
    sig();
    EXPECT_EQ(calls, 1);
}

// Move assignment into an empty scoped_connection disconnects nothing, and the moved-from `inner`
// dies holding an empty handle. The slot survives and runs once.
TEST(ScopedConnectionTest, MoveTransfersOwnership) {
    sigslot::signal<> sig;
    int calls = 0;
    scoped_connection outer;
    {
        scoped_connection inner = sig.connect([&] { ++calls; });
        outer = std::move(inner);
    }
    sig();
    EXPECT_EQ(calls, 1);

    scoped_connection constructed(std::move(outer));
    EXPECT_FALSE(outer.connected());
    EXPECT_TRUE(constructed.connected());
}

// Assigning a plain connection or moving in another scoped handle disconnects the one held before,
// so only slot 3 is left to run.
TEST(ScopedConnectionTest, ReassignmentDisconnectsPrevious) {
    sigslot::signal<> sig;
    Sink order;
    scoped_connection sc = sig.connect([&] { order.push_back(1); });
    const connection first = sc.get();
    sc = sig.connect([&] { order.push_back(2); });
    EXPECT_FALSE(first.connected());

    scoped_connection third = sig.connect([&] { order.push_back(3); });
    const connection second = sc.get();
    sc = std::move(third);
    EXPECT_FALSE(second.connected());
    sig();
    EXPECT_EQ(order, (Sink{3}));
}

// release() empties the scoped handle, so its destructor disconnects nothing and the slot keeps
// running.
TEST(ScopedConnectionTest, ReleaseKeepsConnection) {
    sigslot::signal<> sig;
    int calls = 0;
    connection released;
    {
        scoped_connection sc = sig.connect([&] { ++calls; });
        released = sc.release();
        EXPECT_FALSE(sc.valid());
    }
    EXPECT_TRUE(released.connected());
    sig();
    EXPECT_EQ(calls, 1);
}

// ---------------------------------------------------------------------------------------------
// Chaining, whole-signal operations.

TEST(ChainingTest, EmittingForwardsToChainedSignal) {
    // `a` forwards to `b`, and `b` runs its own slot before forwarding to `c`, giving b:1 then
    // c:1. Once the a→b link is cut and `b` is blocked, neither emission adds anything.
    sigslot::signal<int, const std::string&> a;
    sigslot::signal<int, const std::string&> b;
    sigslot::signal<int, const std::string&> c;
    std::vector<std::string> seen;
    b.connect([&](int i, const std::string& s) { seen.push_back("b" + s + std::to_string(i)); });
    c.connect([&](int i, const std::string& s) { seen.push_back("c" + s + std::to_string(i)); });
    const connection ab = a.connect(b);
    b.connect(c);

    a(1, ":");
    EXPECT_EQ(seen, (std::vector<std::string>{"b:1", "c:1"}));

    ab.disconnect();
    a(2, ":");
    b.block();
    b(3, ":");
    EXPECT_EQ(seen, (std::vector<std::string>{"b:1", "c:1"}));
}

// The chain is tracked through `b`. After the reset, `a`'s slot finds the signal expired and
// disconnects itself, leaving no countable slot.
TEST(ChainingTest, TrackedChainedSignalMayBeDestroyed) {
    sigslot::signal<int> a;
    auto b = std::make_shared<sigslot::signal<int>>();
    Sink seen;
    b->connect([&](int v) { seen.push_back(v); });
    a.connect(*b, b);
    a(1);
    b.reset();
    a(2);
    EXPECT_EQ(seen, (Sink{1}));
    EXPECT_EQ(a.slot_count(), 0u);
}

// disconnect_all_slots flags each handle disconnected and empties the list. The signal stays
// usable for new connections.
TEST(SignalTest, DisconnectAllSlots) {
    sigslot::signal<> sig;
    int calls = 0;
    std::vector<connection> conns;
    for (int i = 0; i < 4; ++i) {
        conns.push_back(sig.connect([&] { ++calls; }));
    }
    sig.disconnect_all_slots();
    EXPECT_EQ(sig.slot_count(), 0u);
    for (const auto& c : conns) {
        EXPECT_FALSE(c.connected());
    }
    sig();
    EXPECT_EQ(calls, 0);

    sig.connect([&] { ++calls; });
    sig();
    EXPECT_EQ(calls, 1);
}

// The signal-wide block is checked before any snapshot is taken, so no slot runs while it is set.
TEST(SignalTest, BlockedSignalCallsNothing) {
    sigslot::signal<> sig;
    int calls = 0;
    sig.connect([&] { ++calls; });
    sig.block();
    EXPECT_TRUE(sig.blocked());
    sig();
    sig.unblock();
    EXPECT_FALSE(sig.blocked());
    sig();
    EXPECT_EQ(calls, 1);
}

// The move carries the state and its slots to `b`. The moved-from `a` has no state, so emission
// and slot_count return early until connect recreates it. Assigning into `d` first clears `d`'s
// own slots. Calls run 1, then 11, then 12.
TEST(SignalTest, MovedSignalKeepsItsConnections) {
    sigslot::signal<> a;
    int calls = 0;
    const connection c = a.connect([&] { ++calls; });
    sigslot::signal<> b(std::move(a));
    b();
    EXPECT_TRUE(c.connected());
    EXPECT_EQ(b.slot_count(), 1u);

    a();  // moved-from: empty, and reusable
    EXPECT_EQ(a.slot_count(), 0u);
    a.connect([&] { calls += 10; });
    a();
    EXPECT_EQ(calls, 11);

    sigslot::signal<> d;
    d = std::move(b);
    d();
    EXPECT_EQ(calls, 12);
    EXPECT_TRUE(c.disconnect());
    EXPECT_EQ(d.slot_count(), 0u);
}

// ---------------------------------------------------------------------------------------------
// Changes made by slots during an emission.

TEST(EmissionTest, SelfDisconnectRunsOnce) {
    // Three ways for a slot to disconnect itself mid-call. The running emission's snapshot keeps
    // the slot object alive while it returns. It runs exactly once over three emissions, its
    // neighbours run every time, and two slots remain.
    struct Case {
        const char* name;
        std::function<void(sigslot::signal<>&, int& calls)> connect_self;
    };
    const std::vector<Case> cases = {
        {"extended slot",
         [](auto& sig, int& calls) {
             sig.connect_extended([&calls](connection& self) {
                 ++calls;
                 EXPECT_TRUE(self.disconnect());
             });
         }},
        {"captured handle",
         [](auto& sig, int& calls) {
             // The handle is weak, so the slot owning it makes no cycle.
             auto handle = std::make_shared<connection>();
             *handle = sig.connect([&calls, handle] {
                 ++calls;
                 EXPECT_TRUE(handle->disconnect());
             });
         }},
        {"scoped handle reset",
         [](auto& sig, int& calls) {
             auto handle = std::make_shared<scoped_connection>();
             *handle = sig.connect([&calls, handle] {
                 ++calls;
                 *handle = scoped_connection{};  // disconnects while running
             });
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sigslot::signal<> sig;
        int before = 0;
        int self = 0;
        int after = 0;
        sig.connect([&] { ++before; });
        c.connect_self(sig, self);
        sig.connect([&] { ++after; });
        for (int i = 0; i < 3; ++i) {
            sig();
        }
        EXPECT_EQ(before, 3);
        EXPECT_EQ(self, 1);
        EXPECT_EQ(after, 3);
        EXPECT_EQ(sig.slot_count(), 2u);
    }
}

// The flag set by the first slot is checked before the later slot is called, even within the same
// snapshot.
TEST(EmissionTest, SlotDisconnectingLaterSlotStopsItInSameEmission) {
    sigslot::signal<> sig;
    int later_calls = 0;
    connection later;
    sig.connect([&] { later.disconnect(); });
    later = sig.connect([&] { ++later_calls; });
    sig();
    EXPECT_EQ(later_calls, 0);
}

// connect installs a new list, and the running emission keeps iterating its older snapshot. The
// new slot first runs on the second emission.
TEST(EmissionTest, SlotConnectedDuringEmissionRunsFromNextEmission) {
    sigslot::signal<> sig;
    int added_calls = 0;
    bool added = false;
    sig.connect([&] {
        if (!added) {
            added = true;
            sig.connect([&] { ++added_calls; });
        }
    });
    sig();
    EXPECT_EQ(added_calls, 0);
    sig();
    EXPECT_EQ(added_calls, 1);
}

// disconnect_all_slots detaches every slot, including those still ahead in the running snapshot,
// so the second slot never runs.
TEST(EmissionTest, DisconnectAllFromSlotStopsRemainingSlots) {
    sigslot::signal<> sig;
    int later_calls = 0;
    sig.connect([&] { sig.disconnect_all_slots(); });
    sig.connect([&] { ++later_calls; });
    sig();
    sig();
    EXPECT_EQ(later_calls, 0);
}

// The first slot destroys the signal mid-emission. The loop continues on its local snapshot, and
// the destructor has already flagged the second slot, so it is skipped.
TEST(EmissionTest, SlotMayDestroyTheSignal) {
    auto sig = std::make_unique<sigslot::signal<>>();
    int later_calls = 0;
    sig->connect([&] { sig.reset(); });
    sig->connect([&] { ++later_calls; });
    (*sig)();
    EXPECT_EQ(sig, nullptr);
    EXPECT_EQ(later_calls, 0);
}

// Slot `a` owns `b`'s scoped_connection. Disconnecting `a` drops it from the list and then frees
// the old list, running `b`'s disconnect, which takes the signal's lock again. The second half
// does the same through disconnect_all_slots; there `c`'s slot is already detached, so its scoped
// disconnect returns false.
TEST(EmissionTest, DroppedSlotMayDisconnectFromSameSignalInItsDestructor) {
    // Destroying a removed slot must happen outside the signal's lock, or this deadlocks.
    sigslot::signal<> sig;
    int b_calls = 0;
    auto b = std::make_shared<scoped_connection>(sig.connect([&] { ++b_calls; }));
    const connection b_handle = b->get();
    const connection a = sig.connect([b] {});
    b.reset();  // now only slot a owns b's scoped_connection

    EXPECT_TRUE(a.disconnect());
    EXPECT_FALSE(b_handle.connected());
    sig();
    EXPECT_EQ(b_calls, 0);

    auto c = std::make_shared<scoped_connection>(sig.connect([&] { ++b_calls; }));
    const connection c_handle = c->get();
    sig.connect([c] {});
    c.reset();
    sig.disconnect_all_slots();
    EXPECT_FALSE(c_handle.connected());
}

// ---------------------------------------------------------------------------------------------
// Threads. Emissions are numbered by a shared counter taken right before emitting; whoever
// disconnects a slot takes a number right after. Any call of that slot numbered later than its
// cut would be a slot running in an emission that began after it was disconnected.

struct CallLog {
    // Written by emitter threads and read only after they are joined, so relaxed ordering is
    // enough. record() raises last_seq to the largest sequence seen, retrying the compare-exchange
    // when another thread raced it.
    std::atomic<std::uint64_t> calls{0};
    std::atomic<std::uint64_t> last_seq{0};
    std::atomic<std::uint64_t> cut{0};  // 0: still connected

    void record(std::uint64_t seq) {
        calls.fetch_add(1, std::memory_order_relaxed);
        auto cur = last_seq.load(std::memory_order_relaxed);
        while (cur < seq && !last_seq.compare_exchange_weak(cur, seq, std::memory_order_relaxed)) {
        }
    }
};

// Emits from several threads until stopped. Emitters yield after each emission so the thread
// changing the signal keeps its share of the (two) cores; the changing side bounds the run.
class Emitters {
public:
    // Threads start inside the constructor body, after every member is initialized. Each thread
    // adds its count once when stopped. The destructor calls stop(), so threads are joined even
    // when an ASSERT leaves a test early; the joinable check makes a second stop harmless.
    Emitters(int threads, std::function<void()> emit_once) : emit_once_(std::move(emit_once)) {
        for (int t = 0; t < threads; ++t) {
            threads_.emplace_back([this] {
                std::uint64_t n = 0;
                while (!stop_.load()) {
                    emit_once_();
                    ++n;
                    std::this_thread::yield();
                }
                emissions_.fetch_add(n);
            });
        }
    }
    ~Emitters() { stop(); }
    Emitters(const Emitters&) = delete;
    Emitters& operator=(const Emitters&) = delete;

    // Returns the total number of emissions made.
    std::uint64_t stop() {
        stop_.store(true);
        for (auto& t : threads_) {
            if (t.joinable()) {
                t.join();
            }
        }
        return emissions_.load();
    }

private:
    std::function<void()> emit_once_;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> emissions_{0};
    std::vector<std::thread> threads_;
};

// One deadline for a whole test: a stuck run fails instead of hanging.
Clock::time_point test_deadline() {
    // Taken once per test; every wait shares it, so the whole test is bounded, not each wait.
    return Clock::now() + std::chrono::seconds(60);
}

// Even rounds connect a plain slot, wait for a call, then disconnect from this thread. Odd rounds
// connect an extended slot that disconnects itself on its first call. Only the disconnect that
// returns true stamps the cut. An emission numbered after the cut took its number after the flag
// was set, so any call it made would show up as last_seq ≥ cut.
TEST(ThreadingTest, EmitWhileConnectingAndDisconnecting) {
    constexpr int kChurn = 2000;
    const auto deadline = test_deadline();

    sigslot::signal<std::uint64_t> sig;
    std::atomic<std::uint64_t> seq{1};
    std::atomic<std::uint64_t> always_calls{0};
    sig.connect([&](std::uint64_t) { always_calls.fetch_add(1, std::memory_order_relaxed); });
    // A deque constructs the non-movable CallLogs in place, and references to them stay valid
    // while the slots use them.
    std::deque<CallLog> logs(kChurn);

    Emitters emitters(3, [&] { sig(seq.fetch_add(1, std::memory_order_acq_rel)); });
    for (int i = 0; i < kChurn; ++i) {
        CallLog& log = logs[i];
        connection c;
        if (i % 2 == 0) {
            c = sig.connect([&log](std::uint64_t s) { log.record(s); });
            wait_until([&] { return log.calls.load() > 0; }, deadline);
        } else {
            c = sig.connect_extended([&log, &seq](connection& self, std::uint64_t s) {
                log.record(s);
                if (self.disconnect()) {
                    log.cut.store(seq.fetch_add(1, std::memory_order_acq_rel));
                }
            });
            wait_until([&] { return log.cut.load() != 0; }, deadline);
        }
        if (c.disconnect()) {
            log.cut.store(seq.fetch_add(1, std::memory_order_acq_rel));
        }
    }
    const std::uint64_t emissions = emitters.stop();

    EXPECT_EQ(always_calls.load(), emissions);
    EXPECT_EQ(sig.slot_count(), 1u);
    for (int i = 0; i < kChurn; ++i) {
        const CallLog& log = logs[i];
        SCOPED_TRACE(i);
        ASSERT_NE(log.cut.load(), 0u);
        EXPECT_GT(log.calls.load(), 0u);  // the slot really overlapped with emissions
        EXPECT_LT(log.last_seq.load(), log.cut.load());
    }
}

// in_call counts calls in progress; the destructor records whether one was running when the object
// died. The tracked slot's lock during a call should make that impossible.
struct Watched {
    struct Probe {
        std::atomic<int> in_call{0};
        std::atomic<std::uint64_t> calls{0};
        std::atomic<bool> gone{false};
        std::atomic<bool> destroyed_in_call{false};
    };
    explicit Watched(Probe* p) : probe(p) {}
    Watched(const Watched&) = delete;
    Watched& operator=(const Watched&) = delete;
    ~Watched() {
        probe->destroyed_in_call.store(probe->in_call.load() != 0);
        probe->gone.store(true);
    }
    void on() {
        probe->in_call.fetch_add(1);
        probe->calls.fetch_add(1);
        probe->in_call.fetch_sub(1);
    }
    Probe* probe;
};

// Each object's last outside owner goes at the end of the inner block. An emitter may still hold a
// lock, so destruction can happen on that thread, hence the wait for `gone`. slot_count is 0 even
// if the expired slot is still listed, because expired slots are not counted.
TEST(ThreadingTest, TrackedObjectReleasedWhileEmitting) {
    constexpr int kRounds = 1000;
    const auto deadline = test_deadline();

    sigslot::signal<> sig;
    std::deque<Watched::Probe> probes(
        kRounds);  // outlives the emitters, which may own the last ref
    Emitters emitters(2, [&] { sig(); });
    for (auto& probe : probes) {
        {
            auto obj = std::make_shared<Watched>(&probe);
            sig.connect(&Watched::on, obj);
            ASSERT_TRUE(wait_until([&] { return probe.calls.load() > 0; }, deadline));
        }
        ASSERT_TRUE(wait_until([&] { return probe.gone.load(); }, deadline));
        EXPECT_FALSE(probe.destroyed_in_call.load());
        EXPECT_EQ(sig.slot_count(), 0u);
    }
    emitters.stop();
    sig();
    for (const auto& probe : probes) {
        EXPECT_EQ(probe.in_call.load(), 0);
    }
}

// The cut is taken only after disconnect_all_slots returns, so any emission numbered later must
// skip every slot of that round; the final loop checks each handle was flagged.
TEST(ThreadingTest, DisconnectAllWhileEmitting) {
    constexpr int kRounds = 500;
    constexpr int kSlots = 5;
    const auto deadline = test_deadline();

    sigslot::signal<std::uint64_t> sig;
    std::atomic<std::uint64_t> seq{1};
    std::deque<CallLog> logs(kRounds * kSlots);
    std::vector<connection> conns;
    Emitters emitters(2, [&] { sig(seq.fetch_add(1, std::memory_order_acq_rel)); });
    for (int round = 0; round < kRounds; ++round) {
        for (int s = 0; s < kSlots; ++s) {
            CallLog& log = logs[round * kSlots + s];
            conns.push_back(sig.connect([&log](std::uint64_t n) { log.record(n); }));
        }
        // Waits until the round's newest slot has been called, so the disconnect really overlaps
        // running emissions.
        const CallLog& last = logs[round * kSlots + kSlots - 1];
        EXPECT_TRUE(wait_until([&] { return last.calls.load() > 0; }, deadline));
        sig.disconnect_all_slots();
        const auto cut = seq.fetch_add(1, std::memory_order_acq_rel);
        for (int s = 0; s < kSlots; ++s) {
            logs[round * kSlots + s].cut.store(cut);
        }
    }
    emitters.stop();
    for (const auto& log : logs) {
        EXPECT_LT(log.last_seq.load(), log.cut.load());
    }
    for (const auto& c : conns) {
        EXPECT_FALSE(c.connected());
    }
}

}  // namespace
