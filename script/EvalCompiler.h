// The compiler of expressions into the nodes of EvalCompileNodes.h and
// EvalCompileCalls.h. Included by EvalCompile.cpp alone, as they are: the
// nodes keep the internal linkage of its unit.
#pragma once

#include "script/EvalCompileCalls.h"

namespace orv::script {

namespace {

// Thrown, with no message, wherever the grammar meets something this compiler does not build.
// Nothing here catches it, and it leaves the token fields wherever reading stopped.
struct TRefuse
{
};

// The compiler: the token reader's grammar, building nodes instead of
// computing. It runs on the live state's token fields, which the caller
// puts back afterwards.
class TCompiler
{
public:
    TCompiler(TSystemEval& e, TEvalState& s) : m_e(e), m_s(s) {}

    // Parses one primary and then every operator after it. m_depth counts each nested Expression
    // and Primary together, so deep nesting such as "((((...))))" is refused after 100 levels
    // rather than recursing without bound.
    PNode Expression()
    {
        if (++m_depth > 100)
            throw TRefuse();
        PNode left = Primary();
        left = Binary(0, std::move(left));
        --m_depth;
        return left;
    }

private:
    TSystemEval& m_e;
    TEvalState& m_s;
    int m_depth = 0;
    // Counts every binary node made and every pass of the postfix loop across the whole compile,
    // and is never decremented. An expression whose total of operators and postfix steps passes
    // MaxTreeHeight is therefore refused, not just a tall one.
    int m_chain = 0;

    void Next(bool checkKeywords = true, bool bracketIsIndex = false) { NextToken(m_s, checkKeywords, bracketIsIndex); }

    // A missing optional part, such as the else branch of an inline IF, counts as pure so it does
    // not make its parent impure.
    static bool Pure(const PNode& n) { return !n || n->Pure; }

    // Precedence climbing. A tighter operator recurses at its own level, and an equal one takes
    // its right operand parsed at minLevel + 1. So "a-b-c" becomes "(a-b)-c": after b, the second
    // '-' is below minLevel + 1 and ends the inner call.
    PNode Binary(int minLevel, PNode left)
    {
        for (;;) {
            if (m_s.Tok.Kind != tkOperator)
                return left;
            char op = m_s.Tok.Text[0];
            int level = OperatorLevel(op);
            // A negative level means the operator token has no binary meaning, so the whole
            // compile is refused.
            if (level < 0)
                throw TRefuse();
            if (level < minLevel)
                return left;
            if (level > minLevel) {
                left = Binary(level, std::move(left));
                continue;
            }
            Next();
            PNode right = Primary();
            right = Binary(minLevel + 1, std::move(right));
            if (++m_chain > MaxTreeHeight)
                throw TRefuse();
            auto node = MakeBinary(op, std::move(left), std::move(right));
            // Errors raised by the operator at run time are placed here, after its right operand.
            node->After = PosOf(m_s);
            left = std::move(node);
        }
    }

    PNode Primary()
    {
        if (++m_depth > 100)
            throw TRefuse();
        // Any single operator token is taken as a prefix and wrapped around the whole primary,
        // postfix included, so "-a[1]" negates the element. TMonadic::Eval rejects prefixes other
        // than '-', '+' and 'N' only when it is run.
        char prefix = 0;
        if (m_s.Tok.Kind == tkOperator) {
            prefix = m_s.Tok.Text[0];
            Next();
        }
        PNode value;
        bool postfix = false;
        switch (m_s.Tok.Kind) {
        case tkLParen:
            Next();
            value = Expression();
            if (!IsDelimToken(m_s, ')'))
                throw TRefuse();
            Next();
            postfix = true;
            break;
        case tkNumber: {
            // A number the tokenizer could not convert still compiles, as a TBadNumber, so the
            // error appears only if that operand is evaluated.
            if (m_s.Tok.HasNumber) {
                auto c = std::make_unique<TConst>();
                c->V = TEvalValue::FromNumber(m_s.Tok.Number);
                value = std::move(c);
            } else {
                auto c = std::make_unique<TBadNumber>();
                c->Text = m_s.Tok.Text;
                value = std::move(c);
            }
            Next();
            break;
        }
        case tkString: {
            auto c = std::make_unique<TConst>();
            c->V = TEvalValue::FromString(m_s.Tok.Text);
            value = std::move(c);
            Next();
            break;
        }
        case tkLogical: {
            auto c = std::make_unique<TConst>();
            // A logical literal is true when its text starts with 'T' or 'Y', and false for
            // anything else.
            c->V = TEvalValue::FromBool(m_s.Tok.Text[0] == 'T' || m_s.Tok.Text[0] == 'Y');
            value = std::move(c);
            Next();
            break;
        }
        case tkKeyword:
            if (m_s.Tok.Keyword == kwNil) {
                value = std::make_unique<TConst>();
                Next();
            } else if (m_s.Tok.Keyword == kwIf) {
                value = InlineIf();
            } else {
                value = std::make_unique<TConst>();
            }
            break;
        case tkBlockStart: value = CodeBlock(); break;
        case tkArrayStart: value = ArrayLiteral(); break;
        case tkName: {
            auto n = std::make_unique<TName>();
            n->Name = m_s.Tok.Text;
            n->Pos = PosOf(m_s);
            value = std::move(n);
            // bracketIsIndex makes a '[' directly after a name read as an index, not as a new
            // literal.
            Next(true, true);
            postfix = true;
            break;
        }
        case tkCall: {
            auto c = std::make_unique<TCall>();
            c->Name = m_s.Tok.Text;
            c->Pos = PosOf(m_s);
            // Arguments starts on the call token itself; its first NextListItem step moves past
            // it.
            Arguments(c->Args);
            c->After = PosOf(m_s);
            value = std::move(c);
            postfix = true;
            break;
        }
        case tkAssign: {
            auto a = std::make_unique<TAssign>();
            a->Name = m_s.Tok.Text;
            Next();
            a->Rhs = Expression();
            // Recognises "x := x + ..." and similar forms. A pure right side added with '+'
            // becomes Append, and an arithmetic update whose right side calls out becomes Update,
            // which TAssign::EvalUpdate runs. Both point into Rhs, which owns them.
            if (auto* plus = dynamic_cast<TBinary*>(a->Rhs.get()))
                if (auto* left = dynamic_cast<TName*>(plus->Left.get()))
                    if (left->Name == a->Name) {
                        if (plus->Op == '+' && plus->Right->Pure)
                            a->Append = plus->Right.get();
                        else if (!plus->Right->Pure && IsArithmetic(plus->Op))
                            a->Update = plus;
                    }
            value = std::move(a);
            break;
        }
        case tkRef: {
            Next();
            // A reference must name a variable directly, so anything else is refused.
            if (m_s.Tok.Kind != tkName)
                throw TRefuse();
            auto r = std::make_unique<TRef>();
            r->Name = m_s.Tok.Text;
            r->Pos = PosOf(m_s);
            value = std::move(r);
            Next(true, true);
            postfix = true;
            break;
        }
        default: throw TRefuse();
        }
        // Only parenthesised values, names, calls and references may carry index, member or arrow
        // steps.
        if (postfix)
            value = Postfix(std::move(value));
        if (prefix) {
            auto m = std::make_unique<TMonadic>();
            m->Op = prefix;
            m->Pure = value->Pure;
            m->Operand = std::move(value);
            m->After = PosOf(m_s);
            value = std::move(m);
        }
        --m_depth;
        return value;
    }

    PNode Postfix(PNode value)
    {
        for (;;) {
            if (++m_chain > MaxTreeHeight)
                throw TRefuse();
            switch (m_s.Tok.Kind) {
            case tkIndex: value = Index(std::move(value)); break;
            case tkMember:
            case tkMethod:
            case tkMemberAssign: value = Member(std::move(value)); break;
            case tkArrow: value = Arrow(std::move(value)); break;
            default: return value;
            }
        }
    }

    // As the reader's list walk: false at the closer.
    bool NextListItem(char closer, bool& first)
    {
        if (IsDelimToken(m_s, closer)) {
            Next(true, true);
            return false;
        }
        if (m_s.Tok.Kind == tkNone)
            throw TRefuse();
        if (m_s.Tok.Kind == tkDelim && m_s.Tok.Text[0] != ',')
            throw TRefuse();
        Next();
        if (first && IsDelimToken(m_s, closer)) {
            Next(true, false);
            return false;
        }
        first = false;
        return true;
    }

    void Arguments(TArgs& args)
    {
        bool first = true;
        while (NextListItem(')', first)) {
            // A delimiter here means two commas in a row, so the slot is kept as a null argument.
            if (m_s.Tok.Kind == tkDelim) {
                args.Items.emplace_back();
                continue;
            }
            args.Items.push_back(Expression());
        }
    }

    bool TakeAssign()
    {
        // ":=" is a ':' delimiter followed by a raw '=' in the text. The '=' is stepped over
        // directly in Cur, since it was never tokenized, and blanks are skipped before the next
        // token is read.
        if (m_s.Tok.Kind == tkDelim && m_s.Tok.Text[0] == ':' && m_s.Text[m_s.Cur] == '=') {
            ++m_s.Cur;
            SkipBlanks(m_s.Text, m_s.Cur);
            Next();
            return true;
        }
        return false;
    }

    PNode Index(PNode base)
    {
        auto node = std::make_unique<TIndex>();
        node->Pure = base->Pure;
        node->Base = std::move(base);
        bool first = true;
        while (NextListItem(']', first)) {
            if (m_s.Tok.Kind == tkDelim)
                throw TRefuse();
            node->Index.push_back(Expression());
            node->Pure = node->Pure && node->Index.back()->Pure;
            node->After.push_back(PosOf(m_s));
            // Keeps the text of the token that ended the first index expression, which is the
            // delimiter after it.
            if (node->Index.size() == 1)
                node->SecondText = m_s.Tok.Text;
        }
        // "[]" reads differently for objects and arrays
        if (node->Index.empty())
            throw TRefuse();
        if (TakeAssign()) {
            node->Rhs = Expression();
            // Storing through an index has an effect, so the node can no longer be treated as
            // pure.
            node->Pure = false;
        }
        return node;
    }

    PNode Member(PNode base)
    {
        auto node = std::make_unique<TMemberNode>();
        // Member access, method calls and member stores are all treated as impure, whatever their
        // base.
        node->Pure = false;
        node->Base = std::move(base);
        node->Kind = m_s.Tok.Kind;
        node->Name = m_s.Tok.Text;
        node->Pos = PosOf(m_s);
        if (node->Kind == tkMethod) {
            Arguments(node->Args);
            node->After = PosOf(m_s);
        } else {
            // Only a plain member read lets a following '[' index its result; after a member store
            // the right side is a fresh expression.
            Next(true, node->Kind == tkMember);
            if (node->Kind == tkMemberAssign)
                node->Rhs = Expression();
        }
        return node;
    }

    PNode Arrow(PNode base)
    {
        auto node = std::make_unique<TArrow>();
        node->Pure = false;
        node->Base = std::move(base);
        node->Pos = PosOf(m_s);
        // Keywords are not checked on the token after "->", so whatever follows is read by its own
        // kind.
        Next(false, false);
        // "->(expr)" evaluates Inner with names resolved against the base; TContextGuard restores
        // the context afterwards.
        if (m_s.Tok.Kind == tkLParen) {
            Next();
            node->Inner = Expression();
            if (!IsDelimToken(m_s, ')'))
                throw TRefuse();
            Next();
            return node;
        }
        if (m_s.Tok.Kind != tkName && m_s.Tok.Kind != tkAssign)
            throw TRefuse();
        bool assign = m_s.Tok.Kind == tkAssign;
        node->Name = m_s.Tok.Text;
        node->NamePos = PosOf(m_s);
        if (!assign) {
            Next(true, true);
            return node;
        }
        Next();
        node->Rhs = Expression();
        return node;
    }

    // The else branch is optional, and when absent B stays null, which Pure accepts.
    PNode InlineIf()
    {
        // Only the inline form: "IF(" condition "," ...; the statement IF
        // stays with the reader.
        Next();
        if (m_s.Tok.Kind != tkLParen)
            throw TRefuse();
        Next();
        auto node = std::make_unique<TInlineIf>();
        node->Cond = Expression();
        if (!IsDelimToken(m_s, ','))
            throw TRefuse();
        Next();
        node->AfterComma = PosOf(m_s);
        node->A = Expression();
        if (IsDelimToken(m_s, ',')) {
            Next();
            node->B = Expression();
        } else if (!IsDelimToken(m_s, ')')) {
            throw TRefuse();
        }
        Next(true, true);
        node->Pure = node->Cond->Pure && node->A->Pure && Pure(node->B);
        return node;
    }

    PNode ArrayLiteral()
    {
        auto node = std::make_unique<TArrayLit>();
        bool first = true;
        // Empty slots such as "{1,,2}" become null items; any impure item makes the literal
        // impure.
        while (NextListItem('}', first)) {
            if (m_s.Tok.Kind != tkDelim) {
                node->Items.push_back(Expression());
                node->Pure = node->Pure && node->Items.back()->Pure;
            } else {
                node->Items.emplace_back();
            }
        }
        return node;
    }

    PNode CodeBlock()
    {
        // Cur is just past the block's opening token, so the stored text starts there and runs to
        // the closing '}' token. A span that would be negative gives empty text.
        int start = m_s.Cur;
        bool first = true;
        while (NextListItem('|', first)) {
            // Each parameter may be preceded by LOCAL or PUBLIC, but must itself be a name.
            if (m_s.Tok.Kind == tkKeyword && (m_s.Tok.Keyword == kwLocal || m_s.Tok.Keyword == kwPublic))
                Next();
            if (m_s.Tok.Kind != tkName)
                throw TRefuse();
            Next();
        }
        for (;;) {
            if (IsDelimToken(m_s, '}'))
                break;
            if (m_s.Tok.Kind == tkNone)
                throw TRefuse();
            // The body is compiled only to check that every expression in it is accepted; the
            // nodes are discarded and the block keeps its text.
            Expression();
            if (IsDelimToken(m_s, ',')) {
                Next();
                continue;
            }
            if (!IsDelimToken(m_s, '}'))
                throw TRefuse();
        }
        int end = m_s.TokenPos;
        auto node = std::make_unique<TBlockConst>();
        node->Block = std::make_shared<TEvalCodeBlock>();
        node->Block->Text = std::string(m_s.Text + start, m_s.Text + (end > start ? end : start));
        Next(true, true);
        return node;
    }
};

} // namespace

} // namespace orv::script
