// What a name means down a chain of calls: LOCAL of the run, then the
// nearest caller's PRIVATE, then PUBLIC and the parent evaluator. Each case
// declares, shadows, assigns, releases or fails at chosen levels of one
// recursive procedure; a small model of those rules says what every level
// must see. Run at several depths and both ways of reading an expression,
// so a faster look-up cannot change what a script sees.
#include "script/tests/ScriptTestSupport.h"

#include "platform/base/Text.h"
#include "script/SysLib.h"

#include <optional>

namespace orv::script::test {
namespace {

// Levels of a case, resolved against the depth of the chain.
enum TLevel { None = -1, Top = -2, Mid = -3, AfterMid = -4, Bottom = -5 };

int At(int level, int depth)
{
    switch (level) {
    case Top: return 0;
    case Mid: return depth / 2;
    case AfterMid: return depth / 2 + 1;
    case Bottom: return depth;
    default: return level;
    }
}

enum TPublic { NoPublic, OwnPublic, ParentPublic };

struct TCase
{
    const char* name;
    int decl = None;     // PRIVATE X := level
    int shadow = None;   // PRIVATE X := 1000 + level
    int local = None;    // LOCAL X := -level
    int assign = None;   // X := 500 + level
    int release = None;  // the nearest PRIVATE X is taken out of its set
    int fail = None;     // an error after the level noted what it sees
    int catchAt = None;  // the level whose call of the next one catches errors
    int command = None;  // the command window runs "X" meanwhile
    TPublic pub = NoPublic;
};

const TCase cases[] = {
    {"declared at the top is seen everywhere", Top},
    {"declared midway is not seen above", Mid},
    {"a shadow hides the outer one until its run ends", Top, Mid},
    {"a shadow at the bottom", Top, Bottom},
    {"a LOCAL hides it in its own run only", Top, None, Mid},
    {"an assignment below writes the nearest", Top, None, None, Bottom},
    {"an undeclared assignment makes a PRIVATE of that run", None, None, None, Mid},
    {"an assignment below a shadow writes the shadow", Top, Mid, None, Bottom},
    {"a released shadow shows the outer one again", Top, Mid, None, None, Bottom},
    {"a released declaration shows the PUBLIC again", Mid, None, None, None, AfterMid, None, None, None, OwnPublic},
    {"a PRIVATE hides the parent evaluator's PUBLIC", Mid, None, None, None, None, None, None, None, ParentPublic},
    {"an assignment with no PRIVATE writes the PUBLIC", None, None, None, Bottom, None, None, None, None, OwnPublic},
    {"an error caught midway drops the shadows below", Top, AfterMid, None, None, None, Bottom, Mid},
    {"an error unwinding the whole chain", Mid, Bottom, None, None, None, Bottom},
    {"the command window sees no caller's PRIVATE", Top, None, None, None, None, None, None, Bottom, OwnPublic},
};

// The rules, level by level, for name X.
class TModel
{
public:
    TModel(const TCase& c, int depth) : m_c(c), m_depth(depth)
    {
        if (c.pub != NoPublic)
            m_pub = "pub";
    }

    std::vector<std::string> Trace()
    {
        try {
            Walk(0);
        } catch (const TFailed&) {
        }
        m_frames.clear();
        Note("after", 0, Shown(Nearest(-1)), Shown(Nearest(-1)), "");
        return m_trace;
    }

private:
    struct TFrame
    {
        std::optional<std::string> priv, local;
    };
    struct TFailed
    {
    };

    bool Is(int level, int d) const { return level != None && At(level, m_depth) == d; }
    // The nearest PRIVATE from level d up, else the PUBLIC.
    std::optional<std::string>* Nearest(int d)
    {
        for (int i = d; i >= 0; --i)
            if (m_frames[size_t(i)].priv)
                return &m_frames[size_t(i)].priv;
        return m_pub ? &m_pub : nullptr;
    }
    std::optional<std::string>* Here(int d)
    {
        return m_frames[size_t(d)].local ? &m_frames[size_t(d)].local : Nearest(d);
    }
    static std::string Shown(std::optional<std::string>* v) { return v ? **v : "none"; }
    void Note(const char* tag, int d, const std::string& here, const std::string& look, const std::string& command)
    {
        m_trace.push_back(std::string(tag) + std::to_string(d) + ":" + here + "/" + look +
                          (command.empty() ? "" : "/" + command));
    }

    void Walk(int d)
    {
        m_frames.resize(size_t(d) + 1);
        TFrame& f = m_frames[size_t(d)];
        if (Is(m_c.decl, d))
            f.priv = std::to_string(d);
        if (Is(m_c.shadow, d))
            f.priv = std::to_string(1000 + d);
        if (Is(m_c.local, d))
            f.local = std::to_string(-d);
        if (Is(m_c.assign, d)) {
            if (auto* v = Here(d))
                *v = std::to_string(500 + d);
            else
                f.priv = std::to_string(500 + d);
        }
        if (Is(m_c.release, d))
            for (int i = d; i >= 0; --i)
                if (m_frames[size_t(i)].priv) {
                    m_frames[size_t(i)].priv.reset();
                    break;
                }
        Note("in", d, Shown(Here(d)), Shown(Nearest(d)),
             Is(m_c.command, d) ? (m_pub ? *m_pub : "Unknown variable \"X\"\rLine 1\rCol  1") : "");
        // text and a code block evaluated here see the run's PRIVATEs, not its LOCALs
        Note("via", d, Shown(Nearest(d)), Shown(Nearest(d)), "");
        if (Is(m_c.fail, d))
            throw TFailed();
        if (d < m_depth) {
            try {
                Walk(d + 1);
            } catch (const TFailed&) {
                if (!Is(m_c.catchAt, d))
                    throw;
            }
            m_frames.resize(size_t(d) + 1);
        }
        Note("out", d, Shown(Here(d)), Shown(Nearest(d)), "");
    }

    const TCase& m_c;
    int m_depth;
    std::optional<std::string> m_pub;
    std::vector<TFrame> m_frames;
    std::vector<std::string> m_trace;
};

const char* walkText =
    "IF d = DECL\nPRIVATE X := d\nENDIF\n"
    "IF d = SHADOW\nPRIVATE X := 1000 + d\nENDIF\n"
    "IF d = LOCALAT\nLOCAL X := 0 - d\nENDIF\n"
    "IF d = ASSIGNAT\nX := 500 + d\nENDIF\n"
    "IF d = RELEASEAT\nRELEASEX()\nENDIF\n"
    "NOTE('in', d, IF(TYPE('X') = 'U', 'none', X), LOOK(), IF(d = COMMANDAT, COMMAND(), ''))\n"
    "NOTE('via', d, EVALTEXT(\"IF(TYPE('X') = 'U', 'none', X)\"), EVAL({|| IF(TYPE('X') = 'U', 'none', X)}), '')\n"
    "IF d = FAILAT\nFAIL('boom')\nENDIF\n"
    "IF(d < DEPTH, IF(d = CATCHAT, TRYCALL({|n| WALK(n)}, d + 1), WALK(d + 1)), NIL)\n"
    "NOTE('out', d, IF(TYPE('X') = 'U', 'none', X), LOOK(), '')\n"
    "RETURN NIL";

class PrivateVisibilityTest : public ScriptTest
{
protected:
    void SetUp() override
    {
        ScriptTest::SetUp();
        RegisterSystemFunctions([this](TEvalObjVMT& d) {
            syslib::AddTypeFunctions(d);
            d.AddMethod("NOTE", [this](TEvalFuncArgs& args, TEvalCallInfo&, TEvalValue&) {
                std::string command = EvalToDisplay(args.GetItem(4));
                trace.push_back(EvalToDisplay(args.GetItem(0)) + EvalToDisplay(args.GetItem(1)) + ":" +
                                EvalToDisplay(args.GetItem(2)) + "/" + EvalToDisplay(args.GetItem(3)) +
                                (command.empty() ? "" : "/" + command));
            });
            // Native code holding a set takes the nearest PRIVATE X out of it.
            d.AddMethod("RELEASEX", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue&) {
                for (TEvalState* s = info.State; s; s = s->Parent)
                    if (TEvalVariable* v = s->Privates ? s->Privates->Find("X") : nullptr) {
                        s->Privates->Delete(s->Privates->IndexOf(v));
                        return;
                    }
            });
            // A host that runs a block and carries on after its error.
            d.AddMethod("TRYCALL", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                try {
                    info.Evaluator->EvalBlockArgs(args, info.Obj, info.State, result);
                } catch (const platform::base::Exception&) {
                    result = TEvalValue::FromString("caught");
                }
            });
            // EVAL of a text, as the SYSTEM library runs it.
            d.AddMethod("EVALTEXT", [](TEvalFuncArgs& args, TEvalCallInfo& info, TEvalValue& result) {
                info.Evaluator->ExecuteText(args.AsString(0), info.Obj, info.State, result);
            });
            // The command window, used while the chain runs.
            d.AddMethod("COMMAND", [](TEvalFuncArgs&, TEvalCallInfo& info, TEvalValue& result) {
                std::string display;
                try {
                    EvaluateText(*info.Evaluator, "X", nullptr, display);
                } catch (const platform::base::Exception& e) {
                    display = e.Message();
                }
                result = TEvalValue::FromString(display);
            });
        });
        auto loader = InstallLoader(true);
        loader->AddProcedure("SysLib", "WALK", "d", walkText);
        loader->AddProcedure("SysLib", "LOOK", "", "RETURN IF(TYPE('X') = 'U', 'none', X)");
        loader->AddProcedure("SysLib", "OWN", "", "IF MAKE\nPRIVATE X := 'own'\nENDIF\nRETURN IF(TYPE('X') = 'U', 'none', X)");
        loader->AddProcedure("SysLib", "CALLER", "", "PRIVATE a := ''\nMAKE := .T.\na := OWN()\nMAKE := .F.\nRETURN a + '/' + OWN()");
        eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
    }

    std::vector<std::string> Walk(const TCase& c, int depth)
    {
        trace.clear();
        TSystemEval* runner = eval.get();
        if (c.pub == ParentPublic)
            runner = eval->AddChild(eval->Vmt);
        if (c.pub != NoPublic)
            eval->Variables.AddVariable("X")->Cell() = TEvalValue::FromString("pub");
        const std::pair<const char*, int> config[] = {
            {"DEPTH", depth}, {"DECL", c.decl}, {"SHADOW", c.shadow}, {"LOCALAT", c.local},
            {"ASSIGNAT", c.assign}, {"RELEASEAT", c.release}, {"FAILAT", c.fail}, {"CATCHAT", c.catchAt},
            {"COMMANDAT", c.command},
        };
        for (const auto& [name, level] : config)
            runner->Variables.AddVariable(name)->Cell() =
                TEvalValue::FromNumber(level == None ? -1 : At(level, depth));
        RunIn(*runner, "WALK(0)");
        RunIn(*runner, "NOTE('after', 0, IF(TYPE('X') = 'U', 'none', X), LOOK(), '')");
        return trace;
    }
    static void RunIn(TSystemEval& e, const std::string& text)
    {
        TEvalSource source;
        source.Text = platform::base::ToCrLf(text);
        TEvalValue result;
        try {
            e.Execute(source, nullptr, result);
        } catch (const platform::base::Exception&) {
            // an error the case raises on purpose: the trace tells the rest
        }
    }

    std::vector<std::string> trace;
};

TEST_F(PrivateVisibilityTest, EveryLevelSeesWhatTheRulesSay)
{
    for (bool noCompile : {false, true})
        for (int depth : {2, 5, 40})
            for (const TCase& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", depth " + std::to_string(depth) +
                             (noCompile ? ", read by the reader" : ", compiled"));
                EvalNoCompile = noCompile;
                std::vector<std::string> seen = Walk(c, depth);
                EvalNoCompile = false;
                EXPECT_EQ(TModel(c, depth).Trace(), seen);
                // a fresh evaluator for the next case: its PUBLICs differ
                eval = std::make_unique<TSystemEval>(FindEvalClass("SysLib"));
            }
}

// The same line of a procedure read by calls from one caller: what one call
// declared for itself is gone for the next, which sees its caller's again.
TEST_F(PrivateVisibilityTest, ACallsOwnPrivateIsNotSeenByTheNextCall)
{
    for (bool noCompile : {false, true}) {
        SCOPED_TRACE(noCompile ? "read by the reader" : "compiled");
        EvalNoCompile = noCompile;
        EXPECT_EQ(Outcome("PUBLIC MAKE\nCALLER()"), "own/none");
        EXPECT_EQ(Outcome("PUBLIC MAKE\nPRIVATE X := 'outer'\nCALLER()"), "own/outer");
        EvalNoCompile = false;
    }
}

} // namespace
} // namespace orv::script::test
