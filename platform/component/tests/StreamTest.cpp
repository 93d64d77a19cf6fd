/*
 * Round-trips components through the stream forms: the binary object stream, its text spelling, a
 * named resource wrapping and compressed form data. Reading goes either into a supplied root or
 * into one created from the stream's class. MakeRichRoot builds a tree that touches every property
 * kind. Build replays a chain of designs into one root, so that inherited writes, which store only
 * the differences from an ancestor, can be rebuilt and compared. The remaining cases cover
 * defaults, form-data detection and conversion, strict versus tolerant reading, duplicate names,
 * truncated and random input, handler binding, inline records, hex data and classes that publish
 * fewer properties than their ancestors.
 */
#include "platform/component/ClassRegistry.h"
#include "platform/component/ComponentStream.h"
#include "platform/component/PropAccess.h"
#include "platform/component/StreamFormat.h"
#include "platform/component/tests/TestClasses.h"

#include "platform/base/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

using namespace orv::platform::component;
using namespace orv::platform::component::test;
using orv::platform::base::Exception;

namespace {

class StreamTest : public ::testing::Test
{
protected:
    void SetUp() override { RegisterTestClasses(); }
};

// Creates a named test component owned by owner, which frees it.
TTestComponent* Add(TComponent* owner, const char* name)
{
    auto* c = new TTestComponent(owner);
    c->SetName(name);
    return c;
}

// Creates a named node owned by owner but parented by parent, so the owner order and the parent
// order can differ.
TTestNode* AddNode(TComponent* owner, const char* name, TTestNode* parent, int value)
{
    auto* n = new TTestNode(owner);
    n->SetName(name);
    n->SetParent(parent);
    n->SetValue(value);
    return n;
}

// A root using every property kind, nested collections, sub-objects,
// references (forward, to the root, from collection items) and parented
// children whose parent order differs from the owner order.
std::unique_ptr<TTestComponent> MakeRichRoot()
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    root->SetName("fmMain");
    root->SetCount(0);
    // Extreme values: -2^62 for the 64-bit field, -0.1, which is not exact in binary yet must read
    // back unchanged, and a control character as the letter.
    root->SetBig(-(int64_t(1) << 62));
    root->SetRatio(-0.1);
    root->SetWhen(46000.5);
    root->SetLetter('\x01');
    // Quotes, a line break, a tab, non-ASCII text and a 150-character run exercise the text form's
    // quoting.
    root->SetCaption("It's \"quoted\"\r\nСумма\t" + std::string(150, 'x'));
    root->SetEnabled(false);
    root->SetAlign(alClient);
    root->SetOptions(0b110);
    root->SetColor(0x123456);
    root->SetCursor(-21);
    root->SetObjectId(1234567);
    root->SetTableName("KSN$OBJ");
    root->Font()->SetName("Courier New");
    root->Font()->SetStyle(0b0101);
    root->Lines()->SetText("first\r\n\r\n'third'\r\n" + std::string(100, 'y'));
    // Only the handler name is set; no code is bound to it.
    root->OnClick.Set(nullptr, "fmMainClick");
    auto* cap = static_cast<TCaptionItem*>(root->Captions()->Add());
    cap->SetLanguage("ENG");
    cap->SetCaption("Amount");

    auto* a = Add(root.get(), "edA");
    auto* b = Add(root.get(), "edB");
    a->SetBuddy(b); // forward reference
    root->SetBuddy(b);
    b->SetBuddy(root.get());
    b->SetRatio(1e300);
    auto* item = static_cast<TTestItem*>(a->Items()->Add());
    item->SetCaption("Column");
    item->SetWidth(0);
    item->SetObjectId(77);
    item->SetLink(b);
    item->Font()->SetSize(12);
    // The 64-bit limits check that sub-item values survive every form.
    static_cast<TTestSubItem*>(item->SubItems()->Add())->SetValue(INT64_MAX);
    static_cast<TTestSubItem*>(item->SubItems()->Add())->SetValue(INT64_MIN);
    // A second item left at its defaults checks that such an item is still kept.
    a->Items()->Add();

    auto* panel = AddNode(root.get(), "pnTop", nullptr, 1);
    AddNode(root.get(), "pnBottom", nullptr, 2);
    AddNode(root.get(), "lbFirst", panel, 3);
    auto* second = AddNode(root.get(), "lbSecond", panel, 4);
    panel->SetChildOrder(second, 0); // parent order now differs from owner order
    AddNode(root.get(), "lbDeep", second, 5);
    return root;
}

// Names of the owned components in owner order.
std::vector<std::string> Names(const TComponent* c)
{
    std::vector<std::string> r;
    for (int i = 0; i < c->ComponentCount(); ++i)
        r.push_back(c->Components(i)->Name());
    return r;
}

} // namespace

TEST_F(StreamTest, BinaryTextBinaryGivesTheSameBytes)
{
    auto root = MakeRichRoot();
    std::string binary = WriteComponentBinary(root.get());
    std::string text = ObjectBinaryToText(binary);
    // rfind with position 0 checks that the text starts with the root's header.
    EXPECT_EQ(text.rfind("object fmMain: TTestComponent\r\n", 0), 0u) << text;
    // Binary converted to text and back to binary must give identical bytes.
    EXPECT_EQ(ObjectTextToBinary(text), binary);
    EXPECT_EQ(ObjectBinaryToText(ObjectTextToBinary(text)), text);
    // Writing text directly must match the text converted from binary.
    EXPECT_EQ(WriteComponentText(root.get()), text);
    std::string res = WriteComponentRes("AbstractFrame", root.get());
    // The resource form round-trips through text too, given the same resource name.
    EXPECT_EQ(ObjectTextToResource(ObjectResourceToText(res), "AbstractFrame"), res);
}

TEST_F(StreamTest, RichRootLoadsBackEqual)
{
    auto root = MakeRichRoot();
    std::string binary = WriteComponentBinary(root.get());
    for (const std::string& data : {binary, ObjectBinaryToText(binary), WrapResource("Report", binary)}) {
        SCOPED_TRACE(data.substr(0, 20));
        // A null root makes the reader create the root from the stream's class; the caller takes
        // ownership of r.root.
        TReadResult r = ReadComponent(data, nullptr, TReadOptions::Strict());
        std::unique_ptr<TComponent> copy(r.root);
        ASSERT_NE(copy, nullptr);
        EXPECT_TRUE(r.errors.empty());
        // Writing the copy must give the original bytes, so every value, reference and order
        // survived.
        EXPECT_EQ(WriteComponentBinary(copy.get()), binary);

        auto* c = static_cast<TTestComponent*>(copy.get());
        EXPECT_EQ(c->Caption(), root->Caption());
        EXPECT_EQ(c->Big(), root->Big());
        // Compared exactly: the stored double must come back as the same value.
        EXPECT_EQ(c->Ratio(), -0.1);
        EXPECT_EQ(c->Font()->Name(), "Courier New");
        EXPECT_EQ(c->Lines()->Text(), root->Lines()->Text());
        EXPECT_EQ(c->OnClick.Name(), "fmMainClick");
        ASSERT_EQ(c->Captions()->Count(), 1);
        auto* a = static_cast<TTestComponent*>(c->FindComponent("edA"));
        auto* b = static_cast<TTestComponent*>(c->FindComponent("edB"));
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->Buddy(), b);
        EXPECT_EQ(b->Buddy(), c);
        ASSERT_EQ(a->Items()->Count(), 2);
        auto* item = static_cast<TTestItem*>(a->Items()->Items(0));
        EXPECT_EQ(item->Link(), b);
        EXPECT_EQ(item->Width(), 0);
        ASSERT_EQ(item->SubItems()->Count(), 2);
        EXPECT_EQ(static_cast<TTestSubItem*>(item->SubItems()->Items(1))->Value(), INT64_MIN);
        // Parented components come back in their parents' order.
        auto* panel = static_cast<TTestNode*>(c->FindComponent("pnTop"));
        ASSERT_EQ(panel->Children().size(), 2u);
        EXPECT_EQ(panel->Children()[0]->Name(), "lbSecond");
        EXPECT_EQ(panel->Children()[0]->Children()[0]->Name(), "lbDeep");
    }
}

TEST_F(StreamTest, LoadedRunsAfterReferencesAreResolved)
{
    auto root = MakeRichRoot();
    std::string binary = WriteComponentBinary(root.get());
    std::vector<std::string> log;
    auto target = std::make_unique<TTestComponent>(nullptr);
    // The log receives a line when Loaded runs; the first line shows that the root's Buddy was
    // already resolved to edB at that point.
    target->log = &log;
    ReadComponent(binary, target.get(), TReadOptions::Strict());
    auto* a = static_cast<TTestComponent*>(target->FindComponent("edA"));
    // Loaded runs exactly once for the child as well.
    EXPECT_EQ(a->loadedCalls, 1);
    EXPECT_EQ(log.front(), "loaded fmMain buddy=edB");
    EXPECT_FALSE(a->HasState(csLoading | csReading));
}

TEST_F(StreamTest, DefaultValuesAndEmptyCaptionsAreNotWritten)
{
    TTestComponent c(nullptr);
    c.SetName("Plain");
    std::string text = WriteComponentText(&c);
    // Count has no default and is always written; everything else is at its default.
    EXPECT_EQ(text, "object Plain: TTestComponent\r\n  Count = 0\r\nend\r\n");
    c.Captions(); // an empty collection is still not written
    EXPECT_EQ(WriteComponentText(&c), text);
    // Reading the extra property clears what was there first.
    c.Captions()->Add();
    c.Captions()->Add();
    // Reading a stored collection replaces the two items already there rather than appending to
    // them.
    ReadComponent("object Plain: TTestComponent\r\n  CaptionTranslate = <\r\n    item\r\n      Language = 'RUS'\r\n    end>\r\nend\r\n",
                  &c, TReadOptions::Strict());
    ASSERT_EQ(c.Captions()->Count(), 1);
    EXPECT_EQ(static_cast<TCaptionItem*>(c.Captions()->Items(0))->Language(), "RUS");
}

namespace {

// The root the ancestor designs alone build.
std::unique_ptr<TTestComponent> Build(const std::vector<std::string>& designs)
{
    // Each design is read into the same root in order, so a later, inherited design applies on top
    // of the ones before it.
    auto root = std::make_unique<TTestComponent>(nullptr);
    for (const auto& d : designs)
        ReadComponent(d, root.get(), TReadOptions::Strict());
    return root;
}

} // namespace

TEST_F(StreamTest, ThreeLevelChainStoresDifferencesAndRebuildsExactly)
{
    // Level 1: the base design.
    auto base = std::make_unique<TTestComponent>(nullptr);
    base->SetName("Base");
    base->SetCount(1);
    auto* code = Add(base.get(), "edCode");
    code->SetCaption("Code");
    Add(base.get(), "edName")->SetCaption("Name");
    auto* idColumn = static_cast<TTestItem*>(base->Items()->Add());
    idColumn->SetCaption("ID");
    idColumn->SetLink(code);
    AddNode(base.get(), "pnMain", nullptr, 1);
    // The resource name only wraps the stream here.
    std::string level1 = WriteComponentRes("AbstractFrame", base.get());

    // Level 2 changes a property of an inherited component and adds one.
    auto middle = Build({level1});
    middle->SetName("Middle");
    static_cast<TTestComponent*>(middle->FindComponent("edName"))->SetCaption("Title");
    Add(middle.get(), "edNotes")->SetBuddy(static_cast<TTestComponent*>(middle->FindComponent("edCode")));
    AddNode(middle.get(), "lbNotes", static_cast<TTestNode*>(middle->FindComponent("pnMain")), 2);
    // A fresh copy of level 1 serves as the ancestor, so the write compares middle against the
    // design it came from.
    auto middleAncestor = Build({level1});
    // Writing against an ancestor stores only what differs, under an inherited header.
    std::string level2 = WriteComponentRes("AbstractFrame", middle.get(), middleAncestor.get());
    std::string level2Text = ObjectResourceToText(level2);
    EXPECT_EQ(level2Text.rfind("inherited Middle: TTestComponent", 0), 0u) << level2Text;
    EXPECT_NE(level2Text.find("Caption = 'Title'"), std::string::npos);
    EXPECT_EQ(level2Text.find("'Code'"), std::string::npos) << "unchanged values are not repeated";
    EXPECT_EQ(level2Text.find("Items"), std::string::npos) << "an unchanged collection is not repeated";
    EXPECT_NE(level2Text.find("object edNotes: TTestComponent"), std::string::npos);
    EXPECT_NE(level2Text.find("Buddy = edCode"), std::string::npos);

    // Level 3 moves a new component to the front, changes the collection and
    // the root, and changes a level 2 component.
    auto derived = Build({level1, level2});
    derived->SetName("Derived");
    derived->SetCount(3);
    auto* first = Add(derived.get(), "edFirst");
    // Moving the new component to index 0 makes the writer record its position, shown as [0] after
    // the class.
    first->SetComponentIndex(0);
    static_cast<TTestItem*>(derived->Items()->Add())->SetCaption("Extra");
    static_cast<TTestComponent*>(derived->FindComponent("edNotes"))->SetEnabled(false);
    // The ancestor for level 3 is levels 1 and 2 read together.
    auto derivedAncestor = Build({level1, level2});
    std::string level3 = WriteComponentRes("AbstractFrame", derived.get(), derivedAncestor.get());
    std::string level3Text = ObjectResourceToText(level3);
    EXPECT_NE(level3Text.find("object edFirst: TTestComponent [0]"), std::string::npos) << level3Text;
    // Title came from level 2 and is unchanged, so level 3 does not repeat it.
    EXPECT_EQ(level3Text.find("'Title'"), std::string::npos);

    // Reading the chain ancestor first rebuilds the derived root exactly.
    auto rebuilt = Build({level1, level2, level3});
    // Owner order, including edFirst at the front, matches the derived root.
    EXPECT_EQ(Names(rebuilt.get()), Names(derived.get()));
    EXPECT_EQ(WriteComponentText(rebuilt.get()), WriteComponentText(derived.get()));
    // The reference set at level 2 resolves to the rebuilt root's own edCode.
    EXPECT_EQ(static_cast<TTestComponent*>(rebuilt->FindComponent("edNotes"))->Buddy(), rebuilt->FindComponent("edCode"));
    // Writing the rebuilt root against its ancestor gives the same differences.
    EXPECT_EQ(WriteComponentRes("AbstractFrame", rebuilt.get(), derivedAncestor.get()), level3);
}

TEST_F(StreamTest, DefinedPropertyChangedInADescendantIsWritten)
{
    // Values the ancestor's design gives through custom-streamed properties.
    auto base = std::make_unique<TTestComponent>(nullptr);
    base->SetName("Base");
    auto* caption = static_cast<TCaptionItem*>(base->Captions()->Add());
    caption->SetLanguage("RUS");
    caption->SetCaption("Sum");
    Add(base.get(), "meNotes")->Lines()->SetText("first\r\nsecond\r\n");
    // level1 is the text form of the base, the design every case starts from.
    const std::string level1 = WriteComponentText(base.get());

    const struct
    {
        const char* name;
        const char* property;
        // Applies the case's change to a root rebuilt from level1.
        std::function<void(TTestComponent& root)> change;
    } cases[] = {
        {"collection item changed", "CaptionTranslate",
         [](TTestComponent& root) {
             static_cast<TCaptionItem*>(root.Captions()->Items(0))->SetCaption("Amount");
         }},
        {"collection item added", "CaptionTranslate",
         [](TTestComponent& root) { static_cast<TCaptionItem*>(root.Captions()->Add())->SetLanguage("ENG"); }},
        {"collection emptied", "CaptionTranslate", [](TTestComponent& root) { root.Captions()->Clear(); }},
        {"lines of a child changed", "Lines.Strings",
         [](TTestComponent& root) {
             static_cast<TTestComponent*>(root.FindComponent("meNotes"))->Lines()->SetText("first\r\n");
         }},
        {"lines of a child emptied", "Lines.Strings",
         [](TTestComponent& root) { static_cast<TTestComponent*>(root.FindComponent("meNotes"))->Lines()->Clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own derived root and a fresh ancestor, so changes do not leak between
        // cases.
        auto derived = Build({level1});
        c.change(*derived);
        auto ancestor = Build({level1});
        const std::string level2 = WriteComponentText(derived.get(), ancestor.get());
        // Even emptying must be written: the difference from the ancestor, not emptiness, decides
        // whether a custom-streamed property is stored.
        EXPECT_NE(level2.find(c.property), std::string::npos) << level2;
        // The difference must rebuild the derived root on top of level1 in both text and binary.
        for (const std::string& form : {level2, ObjectTextToBinary(level2)}) {
            auto rebuilt = Build({level1, form});
            EXPECT_EQ(WriteComponentText(rebuilt.get()), WriteComponentText(derived.get()));
        }
    }
    // Unchanged, they are left to the ancestor.
    auto same = Build({level1});
    auto ancestor = Build({level1});
    // Children still appear by name under inherited headers even when nothing about them is
    // stored.
    EXPECT_EQ(WriteComponentText(same.get(), ancestor.get()),
              "inherited Base: TTestComponent\r\n  inherited meNotes: TTestComponent\r\n  end\r\nend\r\n");
}

TEST_F(StreamTest, FirstByteTellsTheStoredForms)
{
    auto root = MakeRichRoot();
    std::string res = WriteComponentRes("Report", root.get());
    std::string text = ObjectResourceToText(res);
    std::string packed = CompressFormData(res);
    std::string inheritedText = "inherited Derived: TTestComponent\r\nend\r\n";

    // A resource starts with byte 0xFF and compressed data with 'x'; FormDataKind tells the forms
    // apart by these leading bytes, treats object and inherited text as text, and reports empty
    // input as empty.
    EXPECT_EQ(static_cast<unsigned char>(res[0]), 0xFF);
    EXPECT_EQ(packed[0], 'x');
    EXPECT_EQ(ResourceName(res), "Report");
    EXPECT_EQ(FormDataKind(text), TFormDataKind::Text);
    EXPECT_EQ(FormDataKind(inheritedText), TFormDataKind::Text);
    EXPECT_EQ(FormDataKind(res), TFormDataKind::Resource);
    EXPECT_EQ(FormDataKind(packed), TFormDataKind::Zlib);
    EXPECT_EQ(FormDataKind(""), TFormDataKind::Empty);

    // Reading: text converts, anything else inflates.
    EXPECT_EQ(FormDataToResource(text, "Report"), res);
    EXPECT_EQ(FormDataToResource(packed, "Report"), res);
    EXPECT_EQ(FormDataToResource("", "Report"), "");
    EXPECT_THROW(FormDataToResource("garbage", "Report"), Exception);
    // Check-out converts only 'x', saving only 0xFF.
    EXPECT_EQ(FormDataForCheckOut(packed), text);
    EXPECT_EQ(FormDataForCheckOut(text), text);
    EXPECT_EQ(FormDataForCheckOut(res), res);
    EXPECT_EQ(FormDataForSave(res), text);
    EXPECT_EQ(FormDataForSave(text), text);
    EXPECT_EQ(FormDataForSave(packed), packed);
}

TEST_F(StreamTest, TolerantReadingSkipsWhatItCannotUseStrictRaises)
{
    // Seven lines the reader cannot use: an unknown property, an unknown enum name, text for a
    // boolean, an unresolved reference, an unregistered class, an inherited record with no
    // existing component, and an unknown sub-property.
    const std::string text =
        "object Form: TTestComponent\r\n"
        "  Count = 5\r\n"
        "  Vanished = 1\r\n"
        "  Align = alSideways\r\n"
        "  Enabled = 'maybe'\r\n"
        "  Caption = 'kept'\r\n"
        "  Buddy = edGone\r\n"
        "  object edOld: TRemovedClass\r\n"
        "    Count = 1\r\n"
        "  end\r\n"
        "  inherited edMissing: TTestComponent\r\n"
        "  end\r\n"
        "  object edOk: TTestComponent\r\n"
        "    Count = 2\r\n"
        "    Font.Nope = 3\r\n"
        "  end\r\n"
        "end\r\n";
    {
        auto root = std::make_unique<TTestComponent>(nullptr);
        // Default options read tolerantly: each unusable line becomes one entry in errors and
        // reading goes on.
        TReadResult r = ReadComponent(text, root.get(), {});
        EXPECT_EQ(root->Count(), 5);
        EXPECT_EQ(root->Caption(), "kept");
        // The refused enum name leaves Align at alNone.
        EXPECT_EQ(root->Align(), alNone);
        // Of the three child records, only edOk is created.
        EXPECT_EQ(Names(root.get()), std::vector<std::string>{"edOk"});
        EXPECT_EQ(static_cast<TTestComponent*>(root->Components(0))->Count(), 2);
        EXPECT_EQ(r.errors.size(), 7u);
    }
    {
        auto root = std::make_unique<TTestComponent>(nullptr);
        Add(root.get(), "edExisting");
        // A strict read raises at the first problem and rolls back: existing children stay, none
        // are added and the loading states are cleared.
        EXPECT_THROW(ReadComponent(text, root.get(), TReadOptions::Strict()), Exception);
        EXPECT_EQ(Names(root.get()), std::vector<std::string>{"edExisting"});
        EXPECT_FALSE(root->HasState(csLoading | csReading));
    }
    // An error in the last child frees what the strict read created.
    const std::string lateError = "object Form: TTestComponent\r\n  object a: TTestComponent\r\n  end\r\n"
                                  "  object b: TTestComponent\r\n    Count = 'x'\r\n  end\r\nend\r\n";
    auto root = std::make_unique<TTestComponent>(nullptr);
    EXPECT_THROW(ReadComponent(lateError, root.get(), TReadOptions::Strict()), Exception);
    // a was already created when b's Count failed, and it is freed too.
    EXPECT_EQ(root->ComponentCount(), 0);
    // A reference that cannot be resolved leaves the good ones unset too.
    const std::string badReference = "object Form: TTestComponent\r\n  Items = <\r\n    item\r\n      Link = edB\r\n"
                                     "    end>\r\n  object edB: TTestComponent\r\n    Buddy = edNowhere\r\n  end\r\nend\r\n";
    // root is reused from the previous read and still has no children.
    EXPECT_THROW(ReadComponent(badReference, root.get(), TReadOptions::Strict()), Exception);
    ASSERT_EQ(root->Items()->Count(), 1);
    // The item is kept, but its Link stays null and edB is freed.
    EXPECT_EQ(static_cast<TTestItem*>(root->Items()->Items(0))->Link(), nullptr);
    EXPECT_EQ(root->ComponentCount(), 0);
}

// Names are unique in an owner: a second record of a name the same read has
// already used in that owner is refused (it would put one component in the
// tree twice); the same name in another owner, or the same design read again,
// is fine.
TEST_F(StreamTest, ARecordReusingANameOfTheSameReadIsRefused)
{
    const struct
    {
        const char* name;
        const char* children;
        int components; // owned by the root after a tolerant read
        bool refused;
    } cases[] = {
        {"siblings", "object a: TTestComponent\r\nend\r\nobject a: TTestComponent\r\nCount = 2\r\nend\r\n", 1,
         true},
        {"case differs", "object Page2: TTestComponent\r\nend\r\nobject PAGE2: TTestComponent\r\nend\r\n", 1,
         true},
        {"child named like its parent, same owner",
         "object n: TTestNode\r\nobject n: TTestNode\r\nend\r\nend\r\n", 1, true},
        {"nested under a sibling, same owner",
         "object n: TTestNode\r\nend\r\nobject m: TTestNode\r\nobject n: TTestNode\r\nend\r\nend\r\n", 2, true},
        {"other owners", "object a: TTestComponent\r\nobject a: TTestComponent\r\nend\r\nend\r\n", 1, false},
    };
    for (const auto& c : cases) {
        for (bool binary : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (binary ? " binary" : " text"));
            // Each case's records become children of one root record.
            const std::string text = std::string("object Form: TTestComponent\r\n") + c.children + "end\r\n";
            const std::string data = binary ? ObjectTextToBinary(text) : text;
            auto strict = std::make_unique<TTestComponent>(nullptr);
            if (c.refused) {
                try {
                    ReadComponent(data, strict.get(), TReadOptions::Strict());
                    ADD_FAILURE() << "read";
                } catch (const Exception& e) {
                    // The strict refusal names the clash in its message.
                    EXPECT_NE(std::string::npos, e.Message().find("already exists")) << e.Message();
                }
                // The refused read leaves the root with no children.
                EXPECT_EQ(0, strict->ComponentCount());
            } else {
                EXPECT_NO_THROW(ReadComponent(data, strict.get(), TReadOptions::Strict()));
            }
            auto tolerant = std::make_unique<TTestComponent>(nullptr);
            const TReadResult r = ReadComponent(data, tolerant.get(), {});
            // A tolerant read reports the clash as one error and skips the second record, keeping
            // the counts listed in the case.
            EXPECT_EQ(c.refused ? 1u : 0u, r.errors.size());
            EXPECT_EQ(c.components, tolerant->ComponentCount());
            // What was read writes a tree that reads back strictly.
            auto copy = std::make_unique<TTestComponent>(nullptr);
            EXPECT_NO_THROW(ReadComponent(WriteComponentBinary(tolerant.get()), copy.get(), TReadOptions::Strict()));
            // Reading the design again into what it made updates it.
            if (!c.refused) {
                EXPECT_NO_THROW(ReadComponent(data, strict.get(), TReadOptions::Strict()));
            }
        }
    }
}

namespace {

// Reads data strictly and then tolerantly into fresh roots, accepting exceptions, so callers check
// only that both reads return or raise without crashing.
void ExpectHandled(const std::string& data)
{
    auto root = std::make_unique<TTestComponent>(nullptr);
    try {
        ReadComponent(data, root.get(), TReadOptions::Strict());
    } catch (const Exception&) {
    }
    auto tolerant = std::make_unique<TTestComponent>(nullptr);
    try {
        ReadComponent(data, tolerant.get(), {});
    } catch (const Exception&) {
        // only when not even the root record's header could be read
    }
}

} // namespace

TEST_F(StreamTest, TruncatedStreamsFailClearlyInStrictMode)
{
    auto root = MakeRichRoot();
    std::string res = WriteComponentRes("AbstractFrame", root.get());
    std::string binary = std::string(ResourceBody(res));
    std::string text = ObjectBinaryToText(binary);
    for (const std::string* data : {&res, &binary, &text}) {
        // The text is complete once its final "end" is there, line break or not.
        size_t complete = data == &text ? data->size() - 2 : data->size();
        // Every shorter prefix of the binary and resource forms is tried, while for the text every
        // seventh is tried.
        for (size_t n = 0; n < complete; n += (data == &text ? 7 : 1)) {
            std::string cut = data->substr(0, n);
            auto target = std::make_unique<TTestComponent>(nullptr);
            // A strict read of any incomplete prefix must raise.
            EXPECT_THROW(ReadComponent(cut, target.get(), TReadOptions::Strict()), Exception) << n;
            ExpectHandled(cut);
        }
    }
    // Tolerant reading of a truncated stream keeps what came before the cut.
    auto target = std::make_unique<TTestComponent>(nullptr);
    // Cut just before edB's record, so edA and the root's own properties come before the cut.
    TReadResult r = ReadComponent(text.substr(0, text.find("object edB")), target.get(), {});
    EXPECT_FALSE(r.errors.empty());
    EXPECT_NE(target->FindComponent("edA"), nullptr);
    EXPECT_EQ(target->Caption(), root->Caption());
}

TEST_F(StreamTest, CorruptedAndRandomStreamsNeverCrash)
{
    auto root = MakeRichRoot();
    std::string binary = WriteComponentBinary(root.get());
    std::mt19937 rng(20261214);
    // Each byte from index 4 on is corrupted in turn; XOR with a value from 1 to 255 always
    // changes the byte.
    for (size_t i = 4; i < binary.size(); ++i) {
        std::string bad = binary;
        bad[i] = static_cast<char>(bad[i] ^ (1 + rng() % 255));
        ExpectHandled(bad);
    }
    std::string text = ObjectBinaryToText(binary);
    for (int i = 0; i < 300; ++i) {
        std::string bad = text;
        // Replaces one random character with one drawn from the characters the text form uses.
        bad[rng() % bad.size()] = "'#{}()<>[]=:+.0a \r\n"[rng() % 20];
        ExpectHandled(bad);
    }
    for (int i = 0; i < 300; ++i) {
        // Random buffers of 0 to 199 bytes.
        std::string noise(rng() % 200, '\0');
        for (auto& c : noise)
            c = static_cast<char>(rng());
        if (i % 3 == 0)
            noise.insert(0, "OVC1");
        ExpectHandled(noise);
    }
    // Deep nesting is refused instead of exhausting the stack.
    std::string deep = "object a: TTestComponent\r\n  Lines.Strings = " + std::string(100000, '(') + "\r\nend\r\n";
    EXPECT_THROW(ReadComponent(deep, nullptr, TReadOptions::Strict()), Exception);
}

TEST_F(StreamTest, HandlersNamedInStreamsAreBoundThroughTheReader)
{
    const std::string text = "object Form: TTestComponent\r\n  object btOK: TTestComponent\r\n"
                             "    OnClick = btOKClick\r\n  end\r\nend\r\n";
    int calls = 0;
    TReadOptions options = TReadOptions::Strict();
    // The reader calls findMethod for each handler name in the stream, and setting Handler on the
    // passed TMethod binds it.
    options.findMethod = [&](TMethod& m) {
        if (m.Name == "btOKClick")
            m.Handler = TNotifyEvent::Handler([&](TObject*) { ++calls; });
    };
    auto root = std::make_unique<TTestComponent>(nullptr);
    // Designing state on the root is passed on to each component read into it, as the btOK check
    // shows.
    root->SetDesigning(true);
    ReadComponent(text, root.get(), options);
    auto* button = static_cast<TTestComponent*>(root->FindComponent("btOK"));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(button->HasState(csDesigning));
    button->OnClick(button);
    EXPECT_EQ(calls, 1);
    // The handler name is written back as it was read.
    EXPECT_NE(WriteComponentText(root.get()).find("    OnClick = btOKClick\r\n"), std::string::npos);
}

TEST_F(StreamTest, InlineRecordsAreNeverInheritedOnes)
{
    // An inline frame read from the ancestor is updated by an inherited record.
    auto base = std::make_unique<TTestComponent>(nullptr);
    Add(base.get(), "frEmbedded")->SetInline(true);
    std::string level1 = WriteComponentText(base.get());
    // An inline component is written with the inline keyword.
    EXPECT_NE(level1.find("  inline frEmbedded: TTestComponent"), std::string::npos) << level1;
    auto derived = Build({level1});
    auto* frame = static_cast<TTestComponent*>(derived->FindComponent("frEmbedded"));
    ASSERT_TRUE(frame && frame->HasState(csInline));
    frame->SetCount(9);
    auto ancestor = Build({level1});
    std::string level2 = WriteComponentText(derived.get(), ancestor.get());
    // Against an ancestor that already has the frame, the changed frame is written as an inherited
    // record, not an inline one.
    EXPECT_NE(level2.find("  inherited frEmbedded: TTestComponent"), std::string::npos) << level2;
    // A binary record claiming both cannot be spelled as text and is refused.
    TStreamObject both;
    both.className = "TTestComponent";
    both.isInherited = both.isInline = true;
    // A record marked both inherited and inline is refused by the binary writer.
    EXPECT_THROW(EncodeBinary(both), Exception);
    // A valid single record whose byte at index 4 is then replaced; the strict decoder must reject
    // the result.
    std::string bytes = EncodeBinary(TStreamObject{false, false, -1, "TTestComponent", "", {}, {}});
    bytes[4] = static_cast<char>(0xF3);
    EXPECT_THROW(DecodeBinary(bytes, true), Exception);
}

TEST_F(StreamTest, TextBinaryDataReadsHexOfEitherCaseOrFails)
{
    const struct
    {
        const char* name;
        const char* value;
        bool valid;
        // Expected decoded bytes; empty for the invalid cases.
        std::string bytes;
    } cases[] = {
        {"upper case", "{0AFF7e}", true, "\x0A\xFF\x7E"},
        {"lower case", "{0aff7e}", true, "\x0A\xFF\x7E"},
        {"lines and blanks between digit pairs", "{\r\n      0a1B\r\n      c2 d3}", true, "\x0A\x1B\xC2\xD3"},
        {"empty", "{}", true, ""},
        {"a letter past f", "{0g}", false, ""},
        {"an odd count of digits", "{abc}", false, ""},
        {"a sign", "{-1}", false, ""},
        {"no closing brace", "{0a", false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string text =
            std::string("object Form: TTestComponent\r\n  Data = ") + c.value + "\r\nend\r\n";
        if (!c.valid) {
            // Strict text decoding rejects each malformed hex value.
            EXPECT_THROW(DecodeText(text, true), Exception);
            continue;
        }
        TParseResult r = DecodeText(text, true);
        ASSERT_EQ(r.root.properties.size(), 1u);
        // Valid hex becomes one property of Binary type whose text holds the raw bytes.
        EXPECT_EQ(r.root.properties[0].value.type, TStreamValue::Type::Binary);
        EXPECT_EQ(r.root.properties[0].value.text, c.bytes);
    }
}

namespace {

// Publishes only two of what its ancestor publishes.
class TNarrowComponent : public TTestComponent
{
    ORV_CLASS(TNarrowComponent, TTestComponent)

public:
    explicit TNarrowComponent(TComponent* owner) : TTestComponent(owner) {}
};

ORV_IMPLEMENT_CLASS(TNarrowComponent, TTestComponent)

void TNarrowComponent::DeclareProperties(TPropertyTable<TNarrowComponent>& p)
{
    // PublishOnly narrows the inherited list to these names, in this order.
    p.PublishOnly({"Name", "Count"});
}

} // namespace

TEST_F(StreamTest, NarrowedClassWritesItsFewPropertiesAndReadsOlderStreams)
{
    // Registration lets a strict read find TNarrowComponent by the class name in the stream, since
    // an unknown class is an error when strict.
    RegisterClasses({TNarrowComponent::StaticClass()});
    std::vector<std::string> names;
    for (const TPropInfo* p : TNarrowComponent::StaticClass()->Properties())
        names.push_back(p->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Name", "Count"}));
    EXPECT_EQ(TNarrowComponent::StaticClass()->FindProperty("Caption"), nullptr);

    TNarrowComponent narrow(nullptr);
    narrow.SetName("n");
    narrow.SetCount(5);
    // Caption still has storage inherited from TTestComponent but is no longer published, so it is
    // not written.
    narrow.SetCaption("not written");
    const std::string written = WriteComponentText(&narrow);
    EXPECT_NE(written.find("Count = 5"), std::string::npos) << written;
    EXPECT_EQ(written.find("Caption"), std::string::npos) << written;

    // A stream from the time the ancestor's properties were published loads.
    const std::string older = "object n: TNarrowComponent\r\n  Count = 7\r\n  Caption = 'old'\r\nend\r\n";
    TNarrowComponent read(nullptr);
    // Caption is set through the ancestor's property even though this class no longer lists it.
    ReadComponent(older, &read, TReadOptions::Strict());
    EXPECT_EQ(read.Count(), 7);
    EXPECT_EQ(read.Caption(), "old");
    // What no ancestor ever published stays unknown.
    TNarrowComponent strict(nullptr);
    EXPECT_THROW(ReadComponent("object n: TNarrowComponent\r\n  Vanished = 1\r\nend\r\n", &strict,
                               TReadOptions::Strict()),
                 Exception);
}
