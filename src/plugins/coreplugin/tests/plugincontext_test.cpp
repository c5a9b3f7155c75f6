/*
 * Tests the PluginContext singleton: with no context each call returns null and forwards nothing,
 * and with one, create, find and release are passed on to it. NotingContext records every
 * forwarded call as text, so the test can check their order and that arguments left out arrive as
 * null or zero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plugincontext.h"

namespace orla::core {
namespace {

// A context that notes every call and hands out one object.
class NotingContext final : public tkp::IPluginContext {
public:
    void* CreateNamedObject(const char* componentId, const char* name, void* a, void* b, void* c,
                            int flags) override {
        calls.push_back(std::string("create ") + componentId + " " + name +
                        (a || b || c || flags ? " with arguments" : ""));
        return &object;
    }
    void* FindObject(const char* name) override {
        calls.push_back(std::string("find ") + name);
        return &object;
    }
    void ReleaseObject(void* released, int a, int b) override {
        calls.push_back(std::string("release") + (released == &object ? "" : " other") +
                        (a || b ? " with arguments" : ""));
    }

    int object = 0;
    std::vector<std::string> calls;
};

TEST(PluginContext, CallsGoThroughTheContextOnlyWhenThereIsOne) {
    PluginContext& holder = PluginContext::instance();
    // instance() returns the same object on every call.
    EXPECT_EQ(&PluginContext::instance(), &holder);
    holder.set(nullptr);
    EXPECT_EQ(holder.createNamedObject("orla.core", "orlaCore"), nullptr);
    EXPECT_EQ(holder.find<int>("orlaCore"), nullptr);
    // With no context, releasing any pointer does nothing.
    holder.release(&holder);

    NotingContext context;
    holder.set(&context);
    EXPECT_EQ(holder.createNamedObject("orla.core", "orlaCore"), &context.object);
    EXPECT_EQ(holder.find<int>("orlaCore"), &context.object);
    holder.release(&context.object);
    // A null release is not forwarded: the list ends with a single "release".
    holder.release(nullptr);
    holder.set(nullptr);
    EXPECT_EQ(context.calls,
              (std::vector<std::string>{"create orla.core orlaCore", "find orlaCore", "release"}));
}

}  // namespace
}  // namespace orla::core
