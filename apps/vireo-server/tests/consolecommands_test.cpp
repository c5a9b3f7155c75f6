// The operator console's commands against an engine holding a small show: what each prints and
// what it changes, and that a refused command changes nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <orla/mediadispatch/iprogramdispatch.h>
#include <vireohost/assistant.h>
#include <vireohost/mediaengine.h>

#include "consolecommands.h"

namespace vireo::server {
namespace {

using orla::mediadispatch::kStageMode;

// Group 1001 "Main": program 1002 "Opening" with layer 1004 "Film" (media 1003, patch 1005),
// program 1006 "Keynote" (locked) with layer 1008 "Slides". Group 1010 "Breaks", empty.
struct Stage {
    Stage() {
        const uint64_t main = engine.addGroup("Main");
        // Only the first flag differs between Opening and Keynote, and only Keynote is listed as
        // locked.
        const uint64_t opening = engine.addProgram(main, {"Opening", false, false});
        host::LayerSpec film;
        film.name = "Film";
        // No kind is set, so the default kind of a LayerSpec is the one listed as video.
        film.durationMs = 1000;
        engine.addLayer(opening, film);
        const uint64_t keynote = engine.addProgram(main, {"Keynote", true, false});
        host::LayerSpec slides;
        slides.name = "Slides";
        slides.kind = orla::mediadispatch::kProgramMediaPresentation;
        engine.addLayer(keynote, slides);
        engine.addGroup("Breaks");
    }
    std::string run(const std::string& line) { return commands.execute(line); }

    host::MediaEngine engine;
    // The engine is declared first and so is built before the commands that hold it; this instance
    // has no assistant.
    ConsoleCommands commands{engine};
};

// Each level is indented by two more spaces, and a program's state is followed by locked when the
// program is locked. An empty group lists only its own line.
const std::string kShow =
    "group 1001 \"Main\"\n"
    "  program 1002 \"Opening\" stopped\n"
    "    layer 1004 \"Film\" video\n"
    "  program 1006 \"Keynote\" stopped locked\n"
    "    layer 1008 \"Slides\" presentation\n"
    "group 1010 \"Breaks\"\n";

TEST(ConsoleCommands, ListShowsGroupsProgramsAndLayersWithTheirIds) {
    Stage stage;
    EXPECT_EQ(stage.run("list"), kShow);
    // Leading and trailing blanks around a command are ignored.
    EXPECT_EQ(stage.run("   list  "), kShow);
}

TEST(ConsoleCommands, EachEditIsCarriedOutAndListed) {
    struct Case {
        std::string line;
        std::string answer;
        std::string listed;  // a line the listing has afterwards
    };
    // Each case starts on a fresh Stage, so the next id is 1011. A new layer is reported as 1012,
    // as layer 1004 came after its media 1003. The quoted name with escaped quotes is echoed and
    // listed with its quotes escaped again.
    const std::vector<Case> cases{
        {"add-group Encore", "added group 1011 \"Encore\"\n", "group 1011 \"Encore\"\n"},
        {"add-program 1010 \"Late show\"", "added program 1011 \"Late show\" to group 1010\n",
         "group 1010 \"Breaks\"\n  program 1011 \"Late show\" stopped\n"},
        {"add-layer 1002 Ticker image", "added layer 1012 \"Ticker\" to program 1002\n",
         "    layer 1004 \"Film\" video\n    layer 1012 \"Ticker\" image\n"},
        {"add-layer 1002 \"Clip \\\"B\\\"\" video 5000",
         "added layer 1012 \"Clip \\\"B\\\"\" to program 1002\n",
         "    layer 1012 \"Clip \\\"B\\\"\" video\n"},
        {"add-layer 1006 Cam liveInput", "added layer 1012 \"Cam\" to program 1006\n",
         "    layer 1012 \"Cam\" liveInput\n"},
    };
    for (const Case& c : cases) {
        Stage stage;
        EXPECT_EQ(stage.run(c.line), c.answer) << c.line;
        EXPECT_NE(stage.run("list").find(c.listed), std::string::npos) << c.line << "\n"
                                                                       << stage.run("list");
    }
}

TEST(ConsoleCommands, RemovalsTakeTheirObjectAway) {
    Stage stage;
    EXPECT_EQ(stage.run("remove-layer 1004"), "removed layer 1004\n");
    // Removing the layer also takes its media out of the program dispatch.
    EXPECT_EQ(stage.engine.programDispatch()->programMedia(1004, kStageMode), nullptr);
    EXPECT_EQ(stage.run("remove-program 1002"), "removed program 1002\n");
    EXPECT_EQ(stage.engine.program(1002), nullptr);
    // Group 1001 still holds the locked program 1006, yet the removal succeeds, unlike
    // remove-layer on a locked program's layer.
    EXPECT_EQ(stage.run("remove-group 1001"), "removed group 1001\n");
    EXPECT_EQ(stage.run("list"), "group 1010 \"Breaks\"\n");
    EXPECT_EQ(stage.run("remove-group 1010"), "removed group 1010\n");
    // An empty show is listed as a single "no groups" line.
    EXPECT_EQ(stage.run("list"), "no groups\n");
}

TEST(ConsoleCommands, RefusedLinesSayWhyAndChangeNothing) {
    struct Case {
        std::string line;
        std::string answer;
    };
    // Command names are case-sensitive. An id must be an unsigned decimal that fits in 64 bits, so
    // twenty nines overflow. An id of the wrong kind of object, such as program 1002 given as a
    // group, reads as absent.
    const std::vector<Case> cases{
        {"frobnicate", "error: unknown command \"frobnicate\" (help lists them)\n"},
        {"LIST", "error: unknown command \"LIST\" (help lists them)\n"},
        {"list extra", "error: usage: list\n"},
        {"add-group", "error: usage: add-group NAME\n"},
        {"add-group \"\"", "error: a group needs a name\n"},
        {"add-program 1010", "error: usage: add-program GROUP NAME\n"},
        {"add-program x Late", "error: \"x\" is not an id\n"},
        {"add-program -1 Late", "error: \"-1\" is not an id\n"},
        {"add-program 99999999999999999999 Late", "error: \"99999999999999999999\" is not an id\n"},
        {"add-program 4242 Late", "error: no group 4242\n"},
        {"add-program 1002 Late", "error: no group 1002\n"},
        {"add-program 1010 \"Late", "error: a quote is not closed\n"},
        {"add-program 1010 \"\"", "error: a program needs a name\n"},
        {"remove-program 1001", "error: no program 1001\n"},
        {"remove-program 1002 1006", "error: usage: remove-program PROGRAM\n"},
        {"remove-group 1002", "error: no group 1002\n"},
        {"add-layer 1002 Clip film",
         "error: unknown layer kind \"film\" (video, image, presentation, liveInput)\n"},
        {"add-layer 1002 Clip video -5",
         "error: DURATION_MS must be a whole number of 0 or more, not \"-5\"\n"},
        {"add-layer 1002 Clip video 5s",
         "error: DURATION_MS must be a whole number of 0 or more, not \"5s\"\n"},
        {"add-layer 1001 Clip video", "error: no program 1001\n"},
        {"add-layer 1002 Clip", "error: usage: add-layer PROGRAM NAME KIND [DURATION_MS]\n"},
        {"remove-layer 1003", "error: no layer 1003\n"},
        {"remove-layer 1008", "error: layer 1008 belongs to locked program 1006\n"},
    };
    for (const Case& c : cases) {
        Stage stage;
        EXPECT_EQ(stage.run(c.line), c.answer) << c.line;
        EXPECT_EQ(stage.run("list"), kShow) << c.line;
        // No id was taken either: the next object gets the id it would have had.
        EXPECT_EQ(stage.run("add-group Probe"), "added group 1011 \"Probe\"\n") << c.line;
    }
}

TEST(ConsoleCommands, BlankLinesPrintNothingAndHelpNamesEveryCommand) {
    Stage stage;
    // Blanks, tabs and carriage returns alone count as an empty line, which prints nothing rather
    // than an error.
    EXPECT_EQ(stage.run(""), "");
    EXPECT_EQ(stage.run(" \t\r"), "");
    const std::string help = stage.run("help");
    for (const char* command :
         {"list", "add-group NAME", "remove-group GROUP", "add-program GROUP NAME",
          "remove-program PROGRAM", "add-layer PROGRAM NAME KIND [DURATION_MS]",
          "remove-layer LAYER", "help"}) {
        // Only substrings are checked, so help may word or order its lines freely.
        EXPECT_NE(help.find(command), std::string::npos) << command;
    }
}

TEST(ConsoleCommands, SplitKeepsQuotedBlanksAndEscapes) {
    struct Case {
        std::string line;
        std::vector<std::string> words;
    };
    // Blanks separate words, and a quoted stretch can join into the middle of a word. An empty
    // pair of quotes gives an empty word. Inside quotes a backslash escapes a quote or a
    // backslash, but \n stays a literal backslash and n. A trailing \r\n counts as blanks.
    const std::vector<Case> cases{
        {"a b  c", {"a", "b", "c"}},
        {"\"a b\" c", {"a b", "c"}},
        {"x\"y z\"w", {"xy zw"}},
        {"\"\"", {""}},
        {R"("a \"q\" \\ b")", {R"(a "q" \ b)"}},
        {R"("a\nb")", {R"(a\nb)"}},
        {"\ta\r\n", {"a"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> words;
        std::string problem;
        EXPECT_TRUE(ConsoleCommands::split(c.line, &words, &problem)) << c.line;
        EXPECT_EQ(words, c.words) << c.line;
    }
    std::vector<std::string> words;
    std::string problem;
    // An unclosed quote fails the whole split and leaves the reason in problem.
    EXPECT_FALSE(ConsoleCommands::split("a \"b", &words, &problem));
    EXPECT_EQ(problem, "a quote is not closed");
}

// The assistant's lines hand their JSON on whole, blanks and quotes included.
TEST(ConsoleCommands, TheAssistantGetsItsCommandsAndTellsWhatItKnows) {
    host::MediaEngine engine;
    host::Assistant assistant;
    ConsoleCommands commands(engine, &assistant);
    std::vector<vireo::aiassistant::AgentCmd> given;
    int opened = 0;
    sigslot::scoped_connection issued = assistant.agentCmds.connect(
        [&given](std::vector<vireo::aiassistant::AgentCmd> cmds) { given = std::move(cmds); });
    sigslot::scoped_connection shown = assistant.aiWidgetShow.connect([&opened] { ++opened; });

    // A JSON array hands the assistant one command per element, and the answer counts them.
    EXPECT_EQ(commands.execute(R"(ai [{"type": 1, "text": "Late show"}, {"type": 2}])"),
              "gave the assistant 2 commands\n");
    ASSERT_EQ(given.size(), 2u);
    EXPECT_EQ(given[0].text, "Late show");
    // The JSON parser's own message is passed on after "not JSON: ".
    EXPECT_EQ(commands.execute("ai {\"type\": 9"),
              "error: not JSON: invalid termination by number\n");
    EXPECT_EQ(commands.execute("ai"), "error: usage: ai JSON\n");

    EXPECT_EQ(commands.execute("ai-resources"), "the assistant knows no resources\n");
    EXPECT_EQ(commands.execute("ai-open"), "opened the assistant\n");
    EXPECT_EQ(opened, 1);
    // Each resource is listed with its second string as the id and its first as the quoted,
    // escaped name.
    assistant.setResources({{"Poster", "7001"}, {"Late \"show\"", "7002"}});
    EXPECT_EQ(commands.execute("ai-resources"),
              "resource 7001 \"Poster\"\nresource 7002 \"Late \\\"show\\\"\"\n");

    // Without an assistant every ai command is refused with the same line, before any JSON is
    // read.
    ConsoleCommands without(engine);
    EXPECT_EQ(without.execute("ai-open"), "error: this server has no assistant\n");
    EXPECT_EQ(without.execute(R"(ai {"type": 2})"), "error: this server has no assistant\n");
}

}  // namespace
}  // namespace vireo::server
