// The keyboard poll of a running script: keys posted to the windows while a
// loop runs are taken at its poll and never delivered; Alt+B breaks the run
// and Alt+D makes the debugger stop before the next statement.
#include "platform/base/Exception.h"
#include "script/EvalDebugger.h"
#include "script/EvalState.h"
#include "script/debugger/EvalBreakKeys.h"
#include "script/tests/ScriptTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

namespace orv::script::test {
namespace {

struct TStepRecorder : TEvalDebugger
{
    std::vector<int> lines;
    bool IsActive() override { return false; }
    bool GetStepMode() override { return false; }
    void SetStepMode(bool) override {}
    bool DebugStatement(TSystemEval*, TEvalState* state, const std::string& message) override
    {
        if (message.empty())
            lines.push_back(state->Line + 1);
        return false;
    }
    void HideDebugger() override {}
};

// A key as the window system gives it: the scan code is the XKB keycode
// of the key's place (0 where the platform tells none).
struct TKey
{
    int key;
    Qt::KeyboardModifiers modifiers;
    const char* text;
    quint32 scanCode = 0;
    bool repeat = false;
    // Only its release waits: it was pressed before.
    bool released = false;
};

constexpr Qt::KeyboardModifiers Alt = Qt::AltModifier;
constexpr Qt::KeyboardModifiers NoMods = Qt::NoModifier;
// The keys at D and B on a Cyrillic layout, and their places.
constexpr int CyrillicVe = 0x432, CyrillicI = 0x438;
constexpr quint32 PlaceOfD = 40, PlaceOfB = 56;

// Three turns of a loop whose first turn has the window's keys posted; every
// turn makes the poll due at the statement's end.
const char* const Loop = "n := 0\nDO WHILE n < 3\nn := n + PRESS()\nENDDO\nRETURN n";
constexpr int LineAfterPress = 4;

class EvalBreakKeysTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        EvalNoBreakPoll = false;
        EvalPollKeys = PollBreakKeys;
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        button = new QPushButton("Go", &window);
        layout->addWidget(edit);
        layout->addWidget(button);
        QObject::connect(button, &QPushButton::clicked, [this] { ++acted; });
        // Alt+B is also a command of the window: the poll must not run it.
        auto* command = new QAction(&window);
        command->setShortcut(QKeySequence(Qt::ALT | Qt::Key_B));
        window.addAction(command);
        QObject::connect(command, &QAction::triggered, [this] { ++acted; });
        window.show();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QCoreApplication::processEvents();
        RegisterSystemFunctions([this](TEvalObjVMT& d) {
            d.AddMethod("PRESS", [this](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                if (turns++ == 0 && post)
                    post();
                else
                    seenDuringRun.push_back(edit->text().toStdString() + "/" + std::to_string(acted));
                info.State->PollClock = std::chrono::steady_clock::now() - std::chrono::seconds(1);
                result = TEvalValue::FromNumber(1);
            });
        });
        eval = std::make_unique<TSystemEval>();
        eval->Debugger = &debugger;
    }
    void TearDown() override
    {
        EvalPollKeys = nullptr;
        EvalNoBreakPoll = false;
        ScriptTest::TearDown();
    }
    // Keys waiting in the queue. Each comes as from the window system,
    // through the shortcut map to the focus widget, when its turn in the
    // queue comes; a key named by its place comes as a posted key event.
    void PostKeys(const std::vector<TKey>& keys)
    {
        for (const TKey& k : keys)
            for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
                if (k.released && t == QEvent::KeyPress)
                    continue;
                const QString text = QString::fromLatin1(k.text);
                if (k.scanCode)
                    QCoreApplication::postEvent(edit, new QKeyEvent(t, k.key, k.modifiers, k.scanCode, 0, 0, text,
                                                                    k.repeat));
                else
                    QMetaObject::invokeMethod(
                        &window,
                        [this, k, t, text] {
                            qt_handleKeyEvent(window.windowHandle(), t, k.key, k.modifiers, text, k.repeat);
                        },
                        Qt::QueuedConnection);
            }
    }
    // The run's outcome: its result or the error's message.
    std::string RunLoop()
    {
        turns = 0;
        seenDuringRun.clear();
        debugger.lines.clear();
        return Outcome(Loop);
    }
    // What the windows got once the program waits for input again.
    std::string Delivered()
    {
        QCoreApplication::processEvents();
        return edit->text().toStdString() + "/" + std::to_string(acted);
    }

    QWidget window;
    QLineEdit* edit = nullptr;
    QPushButton* button = nullptr;
    // The button's clicks and the window's command run.
    int acted = 0;
    int turns = 0;
    std::function<void()> post;
    std::vector<std::string> seenDuringRun;
    TStepRecorder debugger;
};

TEST_F(EvalBreakKeysTest, AltBBreaksAltDStepsAndNoKeyReachesTheWindow)
{
    const struct
    {
        const char* name;
        std::vector<TKey> keys;
        const char* outcome;
        bool steps;
    } cases[] = {
        {"Alt+B", {{Qt::Key_B, Alt, ""}}, "", false},
        {"Alt+B at B's place, Cyrillic layout", {{CyrillicI, Alt, "", PlaceOfB}}, "", false},
        {"typing, then Alt+B", {{Qt::Key_X, NoMods, "x"}, {Qt::Key_B, Alt, ""}, {Qt::Key_Y, NoMods, "y"}}, "", false},
        {"Alt+D", {{Qt::Key_D, Alt, ""}}, "3", true},
        {"Shift+Alt+D", {{Qt::Key_D, Alt | Qt::ShiftModifier, ""}}, "3", true},
        {"Alt+D at D's place, Cyrillic layout", {{CyrillicVe, Alt, "", PlaceOfD}}, "3", true},
        {"Alt+B, then Alt+D", {{Qt::Key_B, Alt, ""}, {Qt::Key_D, Alt, ""}}, "", false},
        {"Alt+B held down, repeating", {{Qt::Key_B, Alt, "", 0, true}}, "3", false},
        {"Alt+D held down, repeating", {{Qt::Key_D, Alt, "", 0, true}}, "3", false},
        {"Alt+B released", {{Qt::Key_B, Alt, "", 0, false, true}}, "3", false},
        {"Ctrl+Alt+B", {{Qt::Key_B, Alt | Qt::ControlModifier, ""}}, "3", false},
        {"B and D typed", {{Qt::Key_B, NoMods, "b"}, {Qt::Key_D, NoMods, "d"}}, "3", false},
        {"Alt+X", {{Qt::Key_X, Alt, ""}}, "3", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        edit->clear();
        acted = 0;
        post = [&] { PostKeys(c.keys); };
        std::string outcome = RunLoop();
        if (*c.outcome)
            EXPECT_EQ(outcome, c.outcome);
        else
            EXPECT_NE(outcome.find("Evalution terminated"), std::string::npos) << outcome;
        if (c.steps) {
            ASSERT_FALSE(debugger.lines.empty());
            EXPECT_EQ(debugger.lines.front(), LineAfterPress);
        } else {
            EXPECT_TRUE(debugger.lines.empty());
        }
        for (const std::string& seen : seenDuringRun)
            EXPECT_EQ(seen, "/0");
        EXPECT_EQ(Delivered(), "/0");
    }
}

TEST_F(EvalBreakKeysTest, AClickWaitingDuringTheRunArrivesAfterIt)
{
    post = [this] {
        PostKeys({{Qt::Key_X, NoMods, "x"}});
        const QPointF at(button->width() / 2.0, button->height() / 2.0);
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(button, new QMouseEvent(t, at, button->mapToGlobal(at), Qt::LeftButton,
                                                                 t == QEvent::MouseButtonPress ? Qt::LeftButton
                                                                                               : Qt::NoButton,
                                                                 NoMods));
    };
    EXPECT_EQ(RunLoop(), "3");
    ASSERT_EQ(seenDuringRun.size(), 2u);
    for (const std::string& seen : seenDuringRun)
        EXPECT_EQ(seen, "/0");
    EXPECT_EQ(acted, 0);
    EXPECT_EQ(Delivered(), "/1");
}

TEST_F(EvalBreakKeysTest, WithThePollOffTheKeysAreLeftForTheWindows)
{
    EvalNoBreakPoll = true;
    post = [this] { PostKeys({{Qt::Key_D, Alt, ""}, {Qt::Key_X, NoMods, "x"}, {Qt::Key_B, Alt, ""}}); };
    EXPECT_EQ(RunLoop(), "3");
    EXPECT_TRUE(debugger.lines.empty());
    // Alt+B reaches the window as its command.
    EXPECT_EQ(Delivered(), "x/1");

    // Called anyway, the poll takes nothing.
    PostKeys({{Qt::Key_B, Alt, ""}});
    TEvalState state;
    EXPECT_FALSE(PollBreakKeys(state));
    EXPECT_EQ(Delivered(), "x/2");
}

} // namespace
} // namespace orv::script::test
