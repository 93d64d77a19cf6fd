/*
 * Tests the TXMLTree document model and its helpers. Writing uses CRLF lines, a two-space indent
 * and hex character references; reading skips comments, instructions and document types, takes
 * CDATA, and stops malformed text with a line-numbered error, leaving the tree empty whenever a
 * load fails. Further tests cover node operations (finding, moving, copying, freeing, detaching)
 * and node classes picked per tag by the XMLNodeClasses registry or by a document's
 * CreateChildNode. They also cover typed nodes whose published properties become attributes,
 * date-time texts, and the stream and text helpers that split a value into child lines. Save and
 * Dump below give comparable snapshots of a tree.
 */
#include "core/XMLTree.h"

#include "platform/base/DateTime.h"
#include "platform/base/Exception.h"
#include "platform/component/ComponentStream.h"
#include "platform/os/tests/FaultyDisk.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <random>

using namespace orv::core;
using namespace orv::platform::base;

namespace {

// Every saved document starts with the declaration and a CRLF, so expected texts are built on
// this.
const std::string Decl = std::string(XMLDeclaration) + "\r\n";

std::string Save(const TXMLTree& tree) { return tree.SaveToString(); }

// Gives null when the node is not an attribute node, so it is used only on tags created as such.
TXMLAttrNode* Attr(TXMLNode* n) { return dynamic_cast<TXMLAttrNode*>(n); }

// Text and attributes of every element, in document order, as one string.
void Dump(const TXMLNode* node, std::string& out)
{
    // Each child becomes [tag name=value ...|text children], recursing, so two trees with the same
    // tags, attributes, texts and order give equal strings whatever their layout.
    for (int i = 0; i < node->GetChildCount(); ++i) {
        const TXMLNode* c = node->GetChild(i);
        out += "[" + c->GetTagName();
        if (auto* a = dynamic_cast<const TXMLAttrNode*>(c))
            for (int k = 0; k < a->AttributeCount(); ++k)
                out += " " + a->Attribute(k).Name() + "=" + a->Attribute(k).Value();
        out += "|" + c->GetText();
        Dump(c, out);
        out += "]";
    }
}

// Only the children of node appear, not node itself, so Dump(*copyTarget) below lists the copy
// that sits under Target.
std::string Dump(const TXMLNode& node)
{
    std::string s;
    Dump(&node, s);
    return s;
}

} // namespace

TEST(XmlTree, LayoutIsByteExact)
{
    TXMLTree tree;
    auto* root = Attr(XMLAddChild(&tree, "ROOT"));
    root->AddAttribute("NAME", "a<b");
    root->AddAttribute("EMPTY", "");
    XMLAddChild(root, "LEAF")->SetText("x & y");
    Attr(XMLAddChild(root, "E"))->AddAttribute("A", "1");
    auto* inner = XMLAddChild(root, "INNER");
    inner->SetText("body");
    XMLAddChild(inner, "Z");
    XMLAddChild(&tree, "SECOND");

    // A child goes on its own line, indented two spaces per level, and a text-only leaf stays on
    // one line. A node with neither text nor children closes as " />". Text beside children gets
    // its own indented line before them, and attributes keep their insertion order, with an empty
    // value kept as "".
    EXPECT_EQ(Save(tree), Decl +
                              "<ROOT NAME=\"a&#x3C;b\" EMPTY=\"\">\r\n"
                              "  <LEAF>x &#x26; y</LEAF>\r\n"
                              "  <E A=\"1\" />\r\n"
                              "  <INNER>\r\n"
                              "    body\r\n"
                              "    <Z />\r\n"
                              "  </INNER>\r\n"
                              "</ROOT>\r\n"
                              "<SECOND />\r\n");
}

TEST(XmlTree, EscapesTheSevenCharactersAsHexReferences)
{
    // Tab, LF, CR, double quote, ampersand and the angle brackets become two-digit uppercase hex
    // references; any other character passes unchanged.
    EXPECT_EQ(XMLEscape("\t\n\r\"&<>a"), "&#x09;&#x0A;&#x0D;&#x22;&#x26;&#x3C;&#x3E;a");
    EXPECT_EQ(XMLUnescape("&#x3C;&#x26;&#x0D;&#x0A;"), "<&\r\n");
    // A reference written for a literal ampersand is decoded once only.
    EXPECT_EQ(XMLUnescape(XMLEscape("&#x41;")), "&#x41;");
    // An incomplete reference is refused, not read as something else.
    EXPECT_THROW(XMLUnescape("a&#x4"), Exception);
    // A reference with non-hex digits is refused too.
    EXPECT_THROW(XMLUnescape("&#xZZ;"), Exception);
}

// A reference is decoded exactly or refused with the line it stands on;
// what the writer writes reads back as it was.
TEST(XmlTree, ReferencesAreDecodedExactlyOrRefused)
{
    struct TCase
    {
        const char* Name;
        std::string Written, Read; // Read empty: refused
    };
    // An empty Read means the load must throw. The code-page cases expect single bytes of the code
    // page the tree converts to, and characters it lacks or beyond the character range are refused
    // rather than replaced.
    const TCase cases[] = {
        {"two-digit hexadecimal", "&#x3C;b", "<b"},
        {"longer hexadecimal in the code page", "&#x41B;", "\xCB"},
        {"leading zeros", "&#x0041;", "A"},
        {"decimal", "&#34;; drop", "\"; drop"},
        {"decimal in the code page", "&#1083;", "\xEB"},
        {"the five named entities", "&quot;&amp;&lt;&gt;&apos;", "\"&<>'"},
        {"an ampersand that starts no reference", "a & b", "a & b"},
        {"hexadecimal without its end", "&#x3Cab", ""},
        {"a character the code page does not have", "&#x4E2D;", ""},
        {"beyond any character", "&#x110000;", ""},
        {"no digits", "&#x;", ""},
        {"a decimal with a letter", "&#3a;", ""},
        {"an unknown entity", "&nbsp;", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = "<R>\r\n  <E A=\"" + c.Written + "\">" + c.Written + "</E>\r\n</R>";
        TXMLTree tree;
        if (c.Read.empty()) {
            try {
                tree.LoadFromString(text);
                ADD_FAILURE() << "read";
            } catch (const Exception& e) {
                EXPECT_NE(std::string::npos, e.Message().find("at line 2")) << e.Message();
            }
            continue;
        }
        tree.LoadFromString(text);
        TXMLNode* e = tree.GetChild(0)->GetChild(0);
        EXPECT_EQ(c.Read, e->GetAttribute("A"));
        EXPECT_EQ(c.Read, e->GetText());
    }
}

TEST(XmlTree, TextsOfEveryKindRoundTrip)
{
    // These texts cover characters escaped on writing, every line-break form, blanks at either
    // end, a lone space, text that looks like a reference, control and high bytes, and CDATA
    // markers.
    const std::string texts[] = {
        "plain",
        "<tag> & \"quoted\"",
        "line1\r\nline2\nline3\r",
        "\ttabbed\t",
        "  leading and trailing blanks  ",
        " ",
        "&#x41; literal reference",
        "\x01\x02 control \x1F",
        "\xC0\xE1\xE2 cyrillic \xFF",
        "]]> <![CDATA[ x",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        TXMLTree tree;
        auto* leaf = Attr(XMLAddChild(&tree, "LEAF"));
        leaf->SetText(text);
        leaf->AddAttribute("V", text);
        auto* parent = XMLAddChild(&tree, "PARENT");
        parent->SetText(text);
        // The same text goes to a leaf, an attribute, a parent that also has a child, and that
        // child, because text beside children is written on its own line and must still read back
        // unchanged.
        XMLAddChild(parent, "CHILD")->SetText(text);

        TXMLTree back;
        back.LoadFromString(Save(tree));
        // Both the content and the saved bytes must match, so reading neither drops nor alters
        // anything.
        EXPECT_EQ(Dump(back), Dump(tree));
        EXPECT_EQ(Save(back), Save(tree));
    }
}

TEST(XmlTree, EmptyElementWithAttributesReadsBackWithoutChildren)
{
    TXMLTree tree;
    // Both spacings of an empty tag are read, and saving writes <B/> back as <B />.
    tree.LoadFromString(Decl + "<A X=\"1\" Y=\"two words\" />\r\n<B/>\r\n");
    ASSERT_EQ(tree.GetChildCount(), 2);
    TXMLNode* a = tree.GetChild(0);
    EXPECT_EQ(a->GetTagName(), "A");
    EXPECT_EQ(a->GetChildCount(), 0);
    EXPECT_EQ(a->GetAttribute("Y"), "two words");
    EXPECT_EQ(tree.GetChild(1)->GetTagName(), "B");
    EXPECT_EQ(Save(tree), Decl + "<A X=\"1\" Y=\"two words\" />\r\n<B />\r\n");
}

TEST(XmlTree, LenientReading)
{
    struct Case
    {
        const char* name;
        std::string input;
        std::string dump;
    } cases[] = {
        {"xml declaration of another form", "<?xml version=\"1.0\"?>\r\n<A />", "[A|]"},
        {"utf-8 declaration converts the text", "<?xml version='1.0' encoding='UTF-8'?><A X=\"\xD0\x96\"/>",
         "[A X=\xC6|]"},
        {"later text replaces earlier", "<A>one<B/>two</A>", "[A|two[B|]]"},
        {"cdata with line breaks", "<A><![CDATA[a\r\nb\tc &#x41;]]></A>", "[A|a\\n b\\t c A]"},
        {"comments, instructions and document type are skipped",
         "<!DOCTYPE A><!-- <B/> --><A><?pi x?><C/><!----></A>", "[A|[C|]]"},
        {"single-quoted attribute and '>' inside a value", "<A X='1' Y=\"a>b\"/>", "[A X=1 Y=a>b|]"},
        {"line breaks inside a tag", "<A\r\n\tX=\"1\"\r\n/>", "[A X=1|]"},
        {"text at document level is ignored", "hello<A/>", "[A|]"},
        {"leading blank of a leaf text is kept", "<A> x</A>", "[A| x]"},
    };
    // Each case gives the input and its expected Dump. Later text in an element replaces earlier
    // text, text outside any element is dropped, and a UTF-8 declaration makes the reader convert
    // to the code page.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLTree tree;
        tree.LoadFromString(c.input);
        EXPECT_EQ(Dump(tree), c.dump);
    }
}

TEST(XmlTree, BadInputGivesAClearError)
{
    struct Case
    {
        const char* name;
        std::string input;
        std::string message;
    } cases[] = {
        {"surplus closing tag", "<A></A></A>",
         "Invalid XML text at line 1: closing tag </A> without an open element"},
        {"closing tag first", "</B>", "Invalid XML text at line 1: closing tag </B> without an open element"},
        {"mismatched closing tag", "<A><B>x</C>y</A>",
         "Invalid XML text at line 1: closing tag </C> does not match <B>"},
        {"truncated file", "<A>\r\n  <B X=\"1\" />\r\n  <C>",
         "Invalid XML text at line 3: the text ends inside element <C>"},
        {"cut inside a tag", "<A>x</A><B X=\"1", "Invalid XML text at line 1: a tag is not closed by '>'"},
        {"unterminated cdata", "<A><![CDATA[abc", "Invalid XML text at line 1: a CDATA section is not closed"},
        {"unterminated comment", "<A><!-- abc</A>", "Invalid XML text at line 1: a comment is not closed"},
        {"unquoted attribute", "<A X=1 Y=\"2\"/>", "Invalid XML text at line 1: the value of attribute X is not quoted"},
        {"attribute without value", "<A X Y=\"2\"/>", "Invalid XML text at line 1: attribute X has no value"},
        {"element name of an instruction", "<A>< ?  /></A>", "Invalid XML text at line 1: invalid tag <?  />"},
        {"repeated attribute", "<A X=\"1\" X=\"2\"/>", "Invalid XML text at line 1: attribute X is repeated"},
        {"document type with declarations", "<!DOCTYPE A [<!ENTITY e \"x\">]><A/>",
         "Invalid XML text at line 1: a document type with declarations is not supported"},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><A/>",
         "The XML encoding \"UTF-16\" is not supported"},
        {"bad reference", "<A>&#xQ1;</A>", "Invalid XML text at line 1: \"&#xQ1;\" is not a valid character reference"},
        {"bad reference in attribute", "<A X=\"&#x1G;\" />",
         "Invalid XML text at line 1: attribute X: \"&#x1G;\" is not a valid character reference"},
        {"nesting beyond any real file", std::string(3 * 20000, ' ').replace(0, 0, [] {
             // 20000 nested <a> followed by 60000 spaces; the reader must stop with its own depth
             // error.
             std::string s;
             for (int i = 0; i < 20000; ++i)
                 s += "<a>";
             return s;
         }()),
         "XML elements are nested too deeply"},
        {"utf-8 outside the code page", "\xEF\xBB\xBF<A>\xE4\xB8\xAD</A>",
         "The XML file holds characters that the code page cannot represent"},
        {"an ini file", "[DataBase]\r\nTitle=Orvenda\r\n", "The text is no XML document: it has no root element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TXMLTree tree;
        // The OLD child shows that a failed load empties the tree instead of keeping the previous
        // content.
        XMLAddChild(&tree, "OLD");
        try {
            tree.LoadFromString(c.input);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        EXPECT_EQ(tree.GetChildCount(), 0); // neither the old nor a half-read document
    }
}

TEST(XmlTree, ADeclarationOrNothingLoadsAsAnEmptyDocument)
{
    // A bare declaration, blank lines, an empty string or a lone UTF-8 byte-order mark load as no
    // elements and still drop OLD, unlike the no-root error other text gets.
    for (const std::string& input : {Decl, Decl + "\r\n", std::string(), std::string("\r\n  \r\n"),
                                      std::string("\xEF\xBB\xBF")}) {
        SCOPED_TRACE(input);
        TXMLTree tree;
        XMLAddChild(&tree, "OLD");
        tree.LoadFromString(input);
        EXPECT_EQ(tree.GetChildCount(), 0);
    }
}

TEST(XmlTree, DeclarationAfterByteOrderMarkIsRecognised)
{
    TXMLTree tree;
    // The byte-order mark is skipped before the declaration is looked for, and the UTF-8 text is
    // converted.
    tree.LoadFromString("\xEF\xBB\xBF" + Decl + "<A>\xD0\x96</A>\r\n");
    ASSERT_EQ(tree.GetChildCount(), 1);
    EXPECT_EQ(tree.GetChild(0)->GetTagName(), "A");
    EXPECT_EQ(tree.GetChild(0)->GetText(), "\xC6"); // Cyrillic capital Zhe in WIN1251
}

TEST(XmlTree, NamesThatWouldNotReadBackAreRefused)
{
    // Adding such a name is allowed; only SaveToString refuses it, since the tag would break the
    // markup or read back as something else.
    for (const char* tag : {"", "a b", "/a", "a/", "a>b", "a=b", "![CDATA[x"}) {
        SCOPED_TRACE(tag);
        TXMLTree tree;
        XMLAddChild(&tree, tag);
        EXPECT_THROW(Save(tree), Exception);
    }
    TXMLTree tree;
    // An attribute name holding a quote is refused the same way.
    Attr(XMLAddChild(&tree, "A"))->AddAttribute("x\"y", "1");
    EXPECT_THROW(Save(tree), Exception);
}

TEST(XmlTree, RandomAndTruncatedInputNeverCrashes)
{
    TXMLTree source;
    auto* root = Attr(XMLAddChild(&source, "ROOT"));
    root->AddAttribute("A", "v\"1\"");
    for (int i = 0; i < 5; ++i) {
        auto* c = XMLAddChild(root, "C" + std::to_string(i));
        c->SetText("text <" + std::to_string(i) + ">");
        XMLAddChild(c, "L")->SetText(" x ");
    }
    const std::string good = Save(source);
    // Every prefix of a valid document and 2000 random strings must either load or throw
    // Exception. Even rounds use markup-heavy characters and odd rounds any byte, with lengths of
    // 0 to 63; the fixed seed keeps runs repeatable.
    for (size_t cut = 0; cut < good.size(); ++cut) {
        TXMLTree tree;
        try {
            tree.LoadFromString(good.substr(0, cut));
        } catch (const Exception&) {
        }
    }
    std::mt19937 rng(42);
    const std::string alphabet = "<>/=\"&#x;![CDATA[]] \r\n\tab0";
    for (int round = 0; round < 2000; ++round) {
        std::string s(rng() % 64, ' ');
        for (char& ch : s)
            ch = round % 2 ? static_cast<char>(rng() % 256) : alphabet[rng() % alphabet.size()];
        TXMLTree tree;
        try {
            tree.LoadFromString(s);
            (void)Dump(tree);
        } catch (const Exception&) {
        }
    }
}

TEST(XmlTree, TreeOperations)
{
    TXMLTree tree;
    // FindChild on an empty tree gives null, while GetChild with no child to give throws with this
    // message.
    EXPECT_EQ(tree.FindChild(""), nullptr);
    try {
        tree.GetChild(0);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Nodes list is Empty");
    }
    TXMLNode* a = XMLAddChild(&tree, "Alpha");
    TXMLNode* b = XMLAddChild(&tree, "Beta");
    // Finding ignores case, and an empty name matches the first child.
    EXPECT_EQ(tree.FindChild("alpha"), a);
    EXPECT_EQ(tree.FindChild(""), a);
    EXPECT_EQ(tree.FindChild("gamma"), nullptr);
    EXPECT_EQ(a->NextSibling(), b);
    EXPECT_EQ(b->NextSibling(), nullptr);

    XMLAddChild(a, "Child")->SetText("t");
    // SetParent takes b out of the tree's list and appends it to a, after Child.
    b->SetParent(a);
    EXPECT_EQ(tree.GetChildCount(), 1);
    EXPECT_EQ(a->GetChildCount(), 2);
    EXPECT_EQ(b->Parent(), a);

    auto* copyTarget = XMLAddChild(&tree, "Target");
    Attr(a)->AddAttribute("K", "v");
    // CopyTo places a deep copy, attributes included, under the target and returns it; a stays
    // where it was.
    TXMLNode* copy = a->CopyTo(copyTarget);
    EXPECT_EQ(Dump(*copyTarget), "[Alpha K=v|[Child|t][Beta|]]");

    a->GetChild(0)->Free();
    EXPECT_EQ(a->GetChildCount(), 1);

    TXMLNode* list = XMLAddChild(&tree, "List");
    std::vector<TXMLNode*> items;
    for (int i = 0; i < 5; ++i)
        items.push_back(XMLAddChild(list, "I"));
    EXPECT_EQ(items[1]->NextSibling(), items[2]);
    // Each node's NextSibling follows its parent's current list, so after a removal the links
    // still hold and the walk counts 4.
    items[0]->Free(); // the places of the others move
    EXPECT_EQ(items[1]->NextSibling(), items[2]);
    EXPECT_EQ(items[3]->NextSibling(), items[4]);
    EXPECT_EQ(items[4]->NextSibling(), nullptr);
    int walked = 0;
    for (TXMLNode* n = list->GetChild(0); n; n = n->NextSibling())
        ++walked;
    EXPECT_EQ(walked, 4);
    // RemoveChildNode detaches the node and hands over its ownership; the node has no parent
    // afterwards but keeps its own children.
    std::unique_ptr<TXMLNode> taken = tree.RemoveChildNode(copyTarget);
    EXPECT_EQ(taken->Parent(), nullptr);
    EXPECT_EQ(copy->Parent(), taken.get());
    tree.Clear();
    EXPECT_EQ(tree.GetChildCount(), 0);

    // Freeing a deep chain does not recurse.
    TXMLNode* deep = &tree;
    // Add<T> creates, appends and returns a node of type T, so each turn nests one level deeper,
    // 200000 in all.
    for (int i = 0; i < 200000; ++i)
        deep = deep->Add<TXMLAttrNode>("d");
    tree.Clear();
}

TEST(XmlTree, RegisteredClassIsUsedForItsTagInAnyCase)
{
    struct TMarked : TXMLAttrNode
    {
        using TXMLAttrNode::TXMLAttrNode;
    };
    // The factory is registered as Marked; MARKED and marked both get TMarked and Other gets the
    // default class. The registry is cleared right after loading so no other test sees the entry.
    XMLNodeClasses().RegisterNodeClass("Marked", [](const std::string& tag) { return std::make_unique<TMarked>(tag); });
    TXMLTree tree;
    tree.LoadFromString("<MARKED><marked/><Other/></MARKED>");
    XMLNodeClasses().Clear();
    ASSERT_EQ(tree.GetChildCount(), 1);
    EXPECT_NE(dynamic_cast<TMarked*>(tree.GetChild(0)), nullptr);
    EXPECT_NE(dynamic_cast<TMarked*>(tree.GetChild(0)->GetChild(0)), nullptr);
    EXPECT_EQ(dynamic_cast<TMarked*>(tree.GetChild(0)->GetChild(1)), nullptr);
}

TEST(XmlTree, DocumentFactoryMakesElementsBelowIt)
{
    struct TDoc : TXMLTree
    {
        // Returning null for any other tag falls back to the default node. The tag given to the
        // SPECIAL replacement is its own, and that is what the test observes.
        std::unique_ptr<TXMLNode> CreateChildNode(const std::string& tag, TXMLNode* parent) override
        {
            if (tag == "SPECIAL")
                return std::make_unique<TXMLAttrNode>("SPECIAL-MADE");
            return nullptr;
        }
    };
    TDoc doc;
    doc.LoadFromString("<A><SPECIAL/></A>");
    EXPECT_EQ(doc.GetChild(0)->GetChild(0)->GetTagName(), "SPECIAL-MADE");
}

TEST(XmlTree, DateTimeTexts)
{
    // The text form is yyyymmddThh:nn:ss. Zero is written as empty text and read back from it, and
    // a plain number is taken as the raw date value.
    TDateTime v = EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 9, 0);
    EXPECT_EQ(XMLDateTimeToStr(v), "20240229T13:05:09");
    EXPECT_EQ(XMLDateTimeToStr(0), "");
    EXPECT_DOUBLE_EQ(XMLStrToDateTime("20240229T13:05:09"), v);
    EXPECT_EQ(XMLStrToDateTime(""), 0);
    EXPECT_DOUBLE_EQ(XMLStrToDateTime("45351.5"), 45351.5);
    // A letter in the date, month 13, missing seconds, a comma decimal and plain letters are
    // refused.
    for (const char* bad : {"2024022XT13:05:09", "20241329T13:05:09", "20240229T13:05", "12,5", "abc"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(XMLStrToDateTime(bad), Exception);
    }
}

// Every form the reader takes writes a text the reader takes back with the
// same value; everything else is refused on reading, and a value with no
// text is refused on writing rather than written as zeros.
TEST(XmlTree, EveryDateTimeReadWritesBackAndNothingElseIsRead)
{
    // Each accepted text pairs with the text it writes. A date alone gains midnight, and a number
    // is a day count with day 0 written as empty text. "18991229" and -1 are the same day, and the
    // fraction of -1.25 still counts forward from midnight, giving 06:00. The range runs from
    // 00010101 (-693593) to 99991231 (2958465).
    const struct
    {
        const char* text;
        const char* written;
    } read[] = {
        {"20261214", "20261214T00:00:00"},
        {"20261214T23:59:59", "20261214T23:59:59"},
        {"00010101T00:00:00", "00010101T00:00:00"},
        {"99991231T23:59:59", "99991231T23:59:59"},
        {"18991229", "18991229T00:00:00"},
        {"-1.25", "18991229T06:00:00"},
        {"45351.5", "20240229T12:00:00"},
        {"2958465", "99991231T00:00:00"},
        {"-693593", "00010101T00:00:00"},
        {"0", ""},
    };
    for (const auto& r : read) {
        SCOPED_TRACE(r.text);
        TDateTime v = 0;
        ASSERT_NO_THROW(v = XMLStrToDateTime(r.text));
        EXPECT_EQ(XMLDateTimeToStr(v), r.written);
        // The written text must read back and write identically again.
        EXPECT_EQ(XMLDateTimeToStr(XMLStrToDateTime(r.written)), r.written);
    }
    // Refused with the same message: month 13, 30 February, extra digits, an empty, short or
    // trailing time, other separators, hour 24, year 0, one day past either end, exponents, nan,
    // inf, hex, blanks at either end and a comma decimal.
    for (const char* bad : {"20261314", "20260230", "202612140", "20261214T", "20261214T10:20",
                            "20261214T10:20:30x", "20261214T10-20-30", "20261214T24:00:00", "2026121xT10:20:30",
                            "99999999", "00000000T00:00:00", "2958466", "-693594", "1e9", "nan", "inf", "0x10",
                            " 45000", "45000 ", "12,5"}) {
        SCOPED_TRACE(bad);
        try {
            XMLStrToDateTime(bad);
            ADD_FAILURE() << "read";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), "'" + std::string(bad) + "' is not a valid date and time");
        }
    }
    // Values outside the range or not a number throw on writing instead of producing text.
    for (TDateTime v : {2958466.0, -693594.0, 1e9, -1e12, std::nan("")}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(XMLDateTimeToStr(v), Exception);
    }
}

TEST(XmlTree, StreamValuesArePackedInLinesOf80)
{
    std::string data;
    std::mt19937 rng(7);
    for (int i = 0; i < 3000; ++i)
        data += static_cast<char>(rng() % 256);
    TMemoryStream in(data);
    TXMLTree tree;
    // The node gets m children, each 80 characters of encoded text except possibly the last; after
    // a trip through saved text, XMLReadStream restores the 3000 bytes.
    TXMLNode* node = XMLWriteStream(&tree, "DATA", in);
    ASSERT_NE(node, nullptr);
    ASSERT_GT(node->GetChildCount(), 1);
    for (int i = 0; i < node->GetChildCount(); ++i) {
        EXPECT_EQ(node->GetChild(i)->GetTagName(), "m");
        if (i + 1 < node->GetChildCount()) {
            EXPECT_EQ(node->GetChild(i)->GetText().size(), 80u);
        }
    }
    TXMLTree back;
    back.LoadFromString(Save(tree));
    TMemoryStream out;
    XMLReadStream(back.FindChild("DATA"), out);
    EXPECT_EQ(out.Data(), data);

    TMemoryStream empty;
    // An empty stream adds no node and gives null, so only DATA remains.
    EXPECT_EQ(XMLWriteStream(&tree, "NONE", empty), nullptr);
    EXPECT_EQ(tree.GetChildCount(), 1);
}

TEST(XmlTree, CorruptStreamValueGivesAnError)
{
    TXMLTree tree;
    tree.LoadFromString("<DATA><m>AAAA</m></DATA><B64><m>*not base64*</m></B64>");
    TMemoryStream out;
    EXPECT_THROW(XMLReadStream(tree.FindChild("DATA"), out), Exception);
    EXPECT_THROW(XMLReadStream(tree.FindChild("B64"), out), Exception);
}

TEST(XmlTree, TextValuesAreWrittenLineByLine)
{
    // Lines are split at CRLF or a lone LF. The empty line and the blanks at both ends are kept,
    // and the tab and trailing spaces are written as references so that reading cannot strip them.
    TMemoryStream in(std::string("first\r\n\tsecond  \r\n\r\nlast\nafter lf"));
    TXMLTree tree;
    TXMLNode* node = XMLWriteText(&tree, "Text", in);
    ASSERT_EQ(node->GetChildCount(), 5);
    EXPECT_EQ(node->GetChild(1)->GetText(), "\tsecond  ");
    EXPECT_EQ(Save(tree), Decl +
                              "<Text>\r\n"
                              "  <t>first</t>\r\n"
                              "  <t>&#x09;second&#x20;&#x20;</t>\r\n"
                              "  <t />\r\n"
                              "  <t>last</t>\r\n"
                              "  <t>after lf</t>\r\n"
                              "</Text>\r\n");
    TXMLTree back;
    back.LoadFromString(Save(tree));
    // XMLReadText finds the node ignoring case and ends every line with CRLF, including the last
    // and the one that had only LF; a missing node gives empty text.
    EXPECT_EQ(XMLReadText(&back, "TEXT"), "first\r\n\tsecond  \r\n\r\nlast\r\nafter lf\r\n");
    EXPECT_EQ(XMLReadText(&back, "missing"), "");
}

TEST(XmlTree, FilesCarryTheDeclaration)
{
    const std::string file = ::testing::TempDir() + "/xmltree_test.xml";
    TXMLTree tree;
    XMLAddChild(&tree, "A")->SetText("\xC0\xC1");
    tree.SaveToFile(file);
    // The file holds the same bytes as SaveToString, with high code-page bytes unchanged; loading
    // replaces OLD, and a missing file throws.
    EXPECT_EQ(ReadFileToString(file), Decl + "<A>\xC0\xC1</A>\r\n");
    TXMLTree back;
    XMLAddChild(&back, "OLD");
    back.LoadFromFile(file);
    EXPECT_EQ(Dump(back), "[A|\xC0\xC1]");
    std::remove(file.c_str());
    EXPECT_THROW(back.LoadFromFile(file), Exception);
}

TEST(XmlTree, FailedSaveKeepsTheOldFile)
{
    const std::string folder = ::testing::TempDir() + "/xmltree_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = folder + "/doc.xml";
    TXMLTree small;
    XMLAddChild(&small, "A")->SetText("old");
    small.SaveToFile(file);
    const std::string old = ReadFileToString(file);
    TXMLTree big;
    XMLAddChild(&big, "A")->SetText(std::string(1 << 20, 'x'));
    {
        // As on a full disk: the write fails part-way.
        orv::platform::os::test::TFileSizeLimit limit(64 * 1024);
        EXPECT_THROW(big.SaveToFile(file), Exception);
    }
    // After the failed save, the old content must be intact, and the folder must hold exactly one
    // entry.
    EXPECT_EQ(old, ReadFileToString(file));
    // No temporary file is left beside it.
    EXPECT_EQ(1, std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
    std::filesystem::remove_all(folder);
}

// Inputs that once took minutes; each reads in well under a second.
TEST(XmlTree, LargeInputsReadInLinearTime)
{
    {
        // 200000 sibling elements, 200000 attributes and 200000 appended children: each stays
        // fast, and the last attribute is still found by name.
        std::string text = "<L>";
        for (int i = 0; i < 200000; ++i)
            text += "<e/>";
        text += "</L>";
        TXMLTree tree;
        tree.LoadFromString(text);
        ASSERT_EQ(1, tree.GetChildCount());
        EXPECT_EQ(200000, tree.GetChild(0)->GetChildCount());
    }
    {
        std::string text = "<A";
        for (int i = 0; i < 200000; ++i)
            text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
        text += "/>";
        TXMLTree tree;
        tree.LoadFromString(text);
        auto* a = Attr(tree.GetChild(0));
        ASSERT_EQ(200000, a->AttributeCount());
        EXPECT_EQ("199999", a->GetAttribute("a199999"));
    }
    {
        TXMLTree tree;
        TXMLNode* list = XMLAddChild(&tree, "L");
        for (int i = 0; i < 200000; ++i)
            list->AddChildNode(std::make_unique<TXMLAttrNode>("e"));
        EXPECT_EQ(200000, list->GetChildCount());
        // Adding a child again keeps one entry.
        list->AddChildNode(std::unique_ptr<TXMLNode>(list->GetChild(7)));
        EXPECT_EQ(200000, list->GetChildCount());
    }
}

namespace {

enum TKind { kPlain, kSpecial };

const orv::platform::component::TTypeInfo* KindType()
{
    // The enum type is built once and shared by every call; the name order makes kPlain 0 and
    // kSpecial 1, matching TKind.
    static const auto* t = orv::platform::component::NewEnumType("TXmlTestKind", {"kPlain", "kSpecial"});
    return t;
}

// A typed element: its published properties are its attributes.
class TPersonNode : public TXMLNode
{
    ORV_CLASS(TPersonNode, TXMLNode)

public:
    // The tag is fixed, whatever the node was read from.
    std::string GetTagName() const override { return "PERSON"; }

    std::string Name;
    int Age = 0;
    TDateTime Born = 0;
    double Weight = 0;
    int Kind = kPlain;
    bool Active = false;
    int64_t Big = 0;
    std::string alpha;
};

ORV_IMPLEMENT_CLASS(TPersonNode, TXMLNode)

void TPersonNode::DeclareProperties(orv::platform::component::TPropertyTable<TPersonNode>& p)
{
    // Each property gets a getter and a setter under its name. Saving writes them sorted by name
    // ignoring case (Active, Age, alpha, Big, ...), and Born at zero does not appear, since a zero
    // date is empty text.
    p.String("Name", [](const TPersonNode& n) { return n.Name; }, [](TPersonNode& n, const std::string& v) { n.Name = v; });
    p.Integer("Age", [](const TPersonNode& n) { return n.Age; }, [](TPersonNode& n, int v) { n.Age = v; });
    p.DateTime("Born", [](const TPersonNode& n) { return n.Born; }, [](TPersonNode& n, double v) { n.Born = v; });
    p.Float("Weight", [](const TPersonNode& n) { return n.Weight; }, [](TPersonNode& n, double v) { n.Weight = v; });
    p.Enum("Kind", KindType(), [](const TPersonNode& n) { return n.Kind; }, [](TPersonNode& n, int v) { n.Kind = v; });
    p.Bool("Active", [](const TPersonNode& n) { return n.Active; }, [](TPersonNode& n, bool v) { n.Active = v; });
    p.Int64("Big", [](const TPersonNode& n) { return n.Big; }, [](TPersonNode& n, int64_t v) { n.Big = v; });
    p.String("alpha", [](const TPersonNode& n) { return n.alpha; }, [](TPersonNode& n, const std::string& v) { n.alpha = v; });
}

struct RegisteredPerson
{
    // PERSON maps to TPersonNode for the scope, and leaving it clears the whole registry.
    RegisteredPerson() { XMLNodeClasses().RegisterNodeClass("PERSON", TPersonNode::StaticClass()); }
    ~RegisteredPerson() { XMLNodeClasses().Clear(); }
};

} // namespace

TEST(XmlTree, TypedElementWritesItsPublishedPropertiesByName)
{
    TXMLTree tree;
    auto* p = tree.Add<TPersonNode>();
    p->Name = "A \"quoted\" <name>";
    p->Age = -3;
    p->Weight = 0.1;
    // 9007199254740993 is 2^53+1, which a double cannot hold, so the Int64 property must be
    // written digit for digit.
    p->Big = 9007199254740993LL;
    p->alpha = "x";
    EXPECT_EQ(Save(tree), Decl + "<PERSON Active=\"False\" Age=\"-3\" alpha=\"x\" Big=\"9007199254740993\" "
                                 "Kind=\"kPlain\" Name=\"A &#x22;quoted&#x22; &#x3C;name&#x3E;\" Weight=\"0.1\" />\r\n");
    p->Born = EncodeDate(2001, 2, 3) + EncodeTime(4, 5, 6, 0);
    // Reading an attribute goes through the property. An unknown name gives empty text, and
    // setting one returns false.
    EXPECT_EQ(p->GetAttribute("Born"), "20010203T04:05:06");
    EXPECT_EQ(p->GetAttribute("Missing"), "");
    EXPECT_FALSE(p->SetAttribute("Missing", "1"));
}

TEST(XmlTree, TypedElementsRoundTripThroughTheirRegisteredClass)
{
    RegisteredPerson registered;
    TXMLTree tree;
    auto* p = tree.Add<TPersonNode>();
    p->Name = "\xC8\xE2\xE0\xED";
    p->Age = 42;
    p->Born = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
    // A third must read back bit for bit, so Weight is written with enough digits.
    p->Weight = 1.0 / 3;
    p->Kind = kSpecial;
    p->Active = true;
    p->Big = -5;
    XMLAddChild(p, "note")->SetText("child");

    TXMLTree back;
    back.LoadFromString(Save(tree));
    auto* q = dynamic_cast<TPersonNode*>(back.GetChild(0));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(q->Name, p->Name);
    EXPECT_EQ(q->Age, 42);
    EXPECT_EQ(q->Born, p->Born);
    EXPECT_EQ(q->Weight, p->Weight);
    EXPECT_EQ(q->Kind, kSpecial);
    EXPECT_TRUE(q->Active);
    EXPECT_EQ(q->Big, -5);
    EXPECT_EQ(q->GetChild(0)->GetText(), "child");
    EXPECT_EQ(Save(back), Save(tree));

    TXMLTree copyTree;
    // The copy keeps the node class and its property values, so it saves the same text.
    auto* c = dynamic_cast<TPersonNode*>(q->CopyTo(&copyTree));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(Save(copyTree), Save(tree));
}

TEST(XmlTree, TypedElementReadsLenientlyAndRefusesBadValues)
{
    RegisteredPerson registered;
    TXMLTree tree;
    // The tag matches in lower case, the unknown attribute is ignored, and Born takes the raw
    // number form.
    tree.LoadFromString("<person Unknown=\"1\" Born=\"36526.5\" Age=\"7\" />");
    auto* p = dynamic_cast<TPersonNode*>(tree.GetChild(0));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->Born, 36526.5);
    EXPECT_EQ(p->Age, 7);
    // A non-number or fractional Age, a comma-decimal Weight, a dashed date and an unknown enum
    // name each make the load throw.
    for (const char* bad : {"<PERSON Age=\"x\" />", "<PERSON Age=\"1.5\" />", "<PERSON Weight=\"1,5\" />",
                            "<PERSON Born=\"2001-02-03\" />", "<PERSON Kind=\"kNone\" />"}) {
        SCOPED_TRACE(bad);
        TXMLTree t;
        EXPECT_THROW(t.LoadFromString(bad), Exception);
    }
}

TEST(XmlTree, DecimalByteLinesHoldAComponentText)
{
    const std::string text = "object Frame1: TKsFrame\r\n  Left = 10\r\n  Caption = 'A'\r\nend\r\n";
    std::string line1, line2;
    for (size_t i = 0; i < text.size(); ++i)
        (i < 20 ? line1 : line2) += std::to_string(static_cast<unsigned char>(text[i])) + (i % 2 ? "," : " ");
    TXMLTree tree;
    TXMLNode* data = XMLAddChild(&tree, "DATA");
    XMLAddChild(data, "d")->SetText(line1);
    XMLAddChild(data, "d")->SetText(line2);
    TMemoryStream out;
    XMLReadStream(data, out);
    // Reading d lines gives the component in resource form rather than the original text, as the
    // uppercase class name shows, and ObjectResourceToText turns it back.
    EXPECT_EQ(orv::platform::component::FormDataKind(out.Data()), orv::platform::component::TFormDataKind::Resource);
    EXPECT_EQ(orv::platform::component::ObjectResourceToText(out.Data()), text);
    EXPECT_NE(out.Data().find("TKSFRAME"), std::string::npos);

    // Empty fields, a leading comma, a value over 255, a letter and an over-long number are
    // refused.
    for (const char* bad : {"65,,66", ",65", "256", "65 x66", "1234"}) {
        SCOPED_TRACE(bad);
        TXMLTree t;
        XMLAddChild(XMLAddChild(&t, "DATA"), "d")->SetText(bad);
        TMemoryStream o;
        EXPECT_THROW(XMLReadStream(t.GetChild(0), o), Exception);
    }
}
