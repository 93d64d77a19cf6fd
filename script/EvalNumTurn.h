// Loop turns over numbers (made in EvalCompile.cpp from the compiled nodes,
// run there and by the loop lines in EvalLoopLines.cpp): what a turn does
// is here, inline where the turns run.
#pragma once

#include "script/EvalState.h"
#include "script/EvalVariables.h"

#include <cstdint>
#include <vector>

namespace orv::script {

struct TEvalNode;

// Whole loop turns over numbers: each body line and the step assign a
// number variable the value of arithmetic over number variables and
// constants, and the condition compares two such values. While every
// variable involved is remembered and holds a number, a turn is plain
// arithmetic on the cells, as the nodes' own number paths would compute it.
struct TNumTurn
{
    static constexpr int MaxDepth = 32;
    struct TOp
    {
        enum : uint8_t { Leaf, Add, Sub, Mul, Div, Neg } Kind;
        TEvalNode* Var = nullptr;  // a variable leaf: a name node
        double Value = 0;          // a constant leaf
        const double* At = &Value;
    };
    struct TSum
    {
        std::vector<TOp> Ops;
        // the usual shapes without the stack: a leaf, "a op b",
        // "a op (b op c)", "(a op b) op c"
        int Shape = 0;
        // How Run goes, in one dispatch: the shape with its operators
        // (0 to 3: add, subtract, multiply, divide); and the leaves'
        // numbers, pointed once the leaves are (Point).
        enum : uint8_t { ruStack, ruLeaf, ruBin, ruRight = ruBin + 4, ruLeft = ruRight + 16 };
        uint8_t Code = ruStack;
        const double* A = nullptr;
        const double* B = nullptr;
        const double* C = nullptr;
        void FindShape()
        {
            auto leaf = [&](size_t i) { return Ops[i].Kind == TOp::Leaf; };
            auto op = [&](size_t i) { return Ops[i].Kind >= TOp::Add && Ops[i].Kind <= TOp::Div; };
            auto index = [&](size_t i) { return Ops[i].Kind - TOp::Add; };
            if (Ops.size() == 1 && leaf(0))
                Shape = 1;
            else if (Ops.size() == 3 && leaf(0) && leaf(1) && op(2))
                Shape = 2;
            else if (Ops.size() == 5 && leaf(0) && leaf(1) && leaf(2) && op(3) && op(4))
                Shape = 3;
            else if (Ops.size() == 5 && leaf(0) && leaf(1) && op(2) && leaf(3) && op(4))
                Shape = 4;
            // a constant leaf's number is its own, wherever it was copied from
            for (TOp& o : Ops)
                if (o.Kind == TOp::Leaf && !o.Var)
                    o.At = &o.Value;
            switch (Shape) {
            case 1: Code = ruLeaf; break;
            case 2: Code = uint8_t(ruBin + index(2)); break;
            // a op4 (b op3 c)
            case 3: Code = uint8_t(ruRight + index(4) * 4 + index(3)); break;
            // (a op2 b) op4 c
            case 4: Code = uint8_t(ruLeft + index(2) * 4 + index(4)); break;
            default: Code = ruStack; break;
            }
            Point();
        }
        // after the leaves were pointed at their cells
        void Point()
        {
            A = Ops.size() > 0 ? Ops[0].At : nullptr;
            B = Ops.size() > 1 ? Ops[1].At : nullptr;
            C = Shape == 3 ? Ops[2].At : Shape == 4 ? Ops[3].At : nullptr;
        }
        template <int O> [[gnu::always_inline]] static double Op(double a, double b)
        {
            if constexpr (O == 0)
                return a + b;
            else if constexpr (O == 1)
                return a - b;
            else if constexpr (O == 2)
                return a * b;
            else
                return b == 0 ? 0 : a / b;
        }
        // the usual shapes inline where the turns run
        [[gnu::always_inline]] double Run() const
        {
            switch (Code) {
            case ruLeaf: return *A;
            case ruBin + 0: return Op<0>(*A, *B);
            case ruBin + 1: return Op<1>(*A, *B);
            case ruBin + 2: return Op<2>(*A, *B);
            case ruBin + 3: return Op<3>(*A, *B);
            case ruRight + 0: return Op<0>(*A, Op<0>(*B, *C));
            case ruRight + 1: return Op<0>(*A, Op<1>(*B, *C));
            case ruRight + 2: return Op<0>(*A, Op<2>(*B, *C));
            case ruRight + 3: return Op<0>(*A, Op<3>(*B, *C));
            case ruRight + 4: return Op<1>(*A, Op<0>(*B, *C));
            case ruRight + 5: return Op<1>(*A, Op<1>(*B, *C));
            case ruRight + 6: return Op<1>(*A, Op<2>(*B, *C));
            case ruRight + 7: return Op<1>(*A, Op<3>(*B, *C));
            case ruRight + 8: return Op<2>(*A, Op<0>(*B, *C));
            case ruRight + 9: return Op<2>(*A, Op<1>(*B, *C));
            case ruRight + 10: return Op<2>(*A, Op<2>(*B, *C));
            case ruRight + 11: return Op<2>(*A, Op<3>(*B, *C));
            case ruRight + 12: return Op<3>(*A, Op<0>(*B, *C));
            case ruRight + 13: return Op<3>(*A, Op<1>(*B, *C));
            case ruRight + 14: return Op<3>(*A, Op<2>(*B, *C));
            case ruRight + 15: return Op<3>(*A, Op<3>(*B, *C));
            case ruLeft + 0: return Op<0>(Op<0>(*A, *B), *C);
            case ruLeft + 1: return Op<1>(Op<0>(*A, *B), *C);
            case ruLeft + 2: return Op<2>(Op<0>(*A, *B), *C);
            case ruLeft + 3: return Op<3>(Op<0>(*A, *B), *C);
            case ruLeft + 4: return Op<0>(Op<1>(*A, *B), *C);
            case ruLeft + 5: return Op<1>(Op<1>(*A, *B), *C);
            case ruLeft + 6: return Op<2>(Op<1>(*A, *B), *C);
            case ruLeft + 7: return Op<3>(Op<1>(*A, *B), *C);
            case ruLeft + 8: return Op<0>(Op<2>(*A, *B), *C);
            case ruLeft + 9: return Op<1>(Op<2>(*A, *B), *C);
            case ruLeft + 10: return Op<2>(Op<2>(*A, *B), *C);
            case ruLeft + 11: return Op<3>(Op<2>(*A, *B), *C);
            case ruLeft + 12: return Op<0>(Op<3>(*A, *B), *C);
            case ruLeft + 13: return Op<1>(Op<3>(*A, *B), *C);
            case ruLeft + 14: return Op<2>(Op<3>(*A, *B), *C);
            case ruLeft + 15: return Op<3>(Op<3>(*A, *B), *C);
            default: return RunStack();
            }
        }
        [[gnu::noinline]] double RunStack() const
        {
            double stack[MaxDepth];
            int top = 0;
            for (const TOp& op : Ops) {
                switch (op.Kind) {
                case TOp::Leaf: stack[top++] = *op.At; break;
                case TOp::Add: --top; stack[top - 1] = stack[top - 1] + stack[top]; break;
                case TOp::Sub: --top; stack[top - 1] = stack[top - 1] - stack[top]; break;
                case TOp::Mul: --top; stack[top - 1] = stack[top - 1] * stack[top]; break;
                case TOp::Div:
                    --top;
                    stack[top - 1] = stack[top] == 0 ? 0 : stack[top - 1] / stack[top];
                    break;
                case TOp::Neg: stack[top - 1] = -stack[top - 1]; break;
                }
            }
            return stack[0];
        }
    };
    struct TSet
    {
        TEvalNode* Node = nullptr;  // the assignment
        double* Cell = nullptr;
        TSum Sum;
    };
    std::vector<TSet> Sets;  // body lines, then the step
    size_t BodyCount = 0;
    char Cmp = 0;
    TSum Left, Right;
    std::vector<TEvalNode*> Names;  // the name nodes of the leaves

    // The count of remembered lookups made or dropped (the nodes' own).
    const uint64_t* Changes = nullptr;

    // Every variable remembered for this run, of the kinds the number
    // paths take, holding a number: the cells are taken for the turns.
    // Taken are the cells the leaves point at now: most calls find the same
    // ones and need not point them again.
    std::vector<const TEvalValue*> Taken;
    // What the last full check found, for a run that asks again while no
    // lookup was made or dropped and no name changed (a loop whose body
    // calls out asks every turn): the cells then, each still to hold a
    // number.
    struct TKept
    {
        const TEvalValue* Cell;
        const TEvalVariable* Written;  // none for a cell only read
    };
    std::vector<TKept> Kept;
    uint64_t KeptEpoch = 0;
    uint64_t KeptSerial = 0;
    uint64_t KeptChanges = 0;
    [[gnu::always_inline]] bool StillReady(const TEvalState& s) const
    {
        if (KeptSerial != s.Serial || KeptEpoch != EvalBindingEpoch() || KeptChanges != *Changes)
            return false;
        const TKept* k = Kept.data();
        for (const TKept* end = k + Kept.size(); k != end; ++k)
            if (k->Cell->Type != evNumber || (k->Written && k->Written->ReadOnly))
                return false;
        return true;
    }
    // Inline where a turn asks: mostly nothing changed since the last turn.
    [[gnu::always_inline]] bool Ready(const TEvalState& s) { return StillReady(s) || ReadyAgain(s); }
    [[gnu::noinline]] bool ReadyAgain(const TEvalState& s);
    void Keep(const TEvalState& s);

    // Inline: a loop's turn is little more than its body and this.
    [[gnu::always_inline]] bool Condition() const { return Compare(Left.Run(), Right.Run()); }
    [[gnu::always_inline]] bool Compare(double a, double b) const
    {
        switch (Cmp) {
        case '=':
        case 'Q': return a == b;
        case '#': return !(a == b);
        case '<': return a < b;
        case '>': return a > b;
        case 'B': return !(a > b);
        default: return !(a < b);
        }
    }
    // The head most loops have: a counter stepped by adding or taking
    // away, compared with a variable or a constant (Settle).
    bool Counter = false;
    // adding or taking away: a - b is a + -1 * b, exactly
    double Sign = 1;
    void Settle()
    {
        Counter = Sets.size() == 1 && (Sets[0].Sum.Code == TSum::ruBin || Sets[0].Sum.Code == TSum::ruBin + 1) &&
                  Left.Code == TSum::ruLeaf && Right.Code == TSum::ruLeaf;
        Sign = Counter && Sets[0].Sum.Code == TSum::ruBin + 1 ? -1 : 1;
    }
    // The step and the condition of a turn's head; false, with nothing
    // done, when a variable is not remembered or holds no number now.
    [[gnu::always_inline]] bool Head(const TEvalState& s, bool& more)
    {
        if (!Ready(s))
            return false;
        if (Counter) {
            const TSet& set = Sets.front();
            *set.Cell = *set.Sum.A + Sign * *set.Sum.B;
            more = Compare(*Left.A, *Right.A);
        } else {
            more = Turn();
        }
        return true;
    }
    // The sets, then the condition, apart from where the turns run.
    [[gnu::noinline]] bool Turn() const
    {
        for (const TSet& set : Sets)
            *set.Cell = set.Sum.Run();
        return Condition();
    }

    // Made from the nodes (EvalCompile.cpp).
    static bool Flatten(TEvalNode* n, TSum& sum, int& depth, int& most, std::vector<TEvalNode*>& names);
    static bool Flatten(TEvalNode* n, TSum& sum, std::vector<TEvalNode*>& names);
    bool Add(TEvalExpr* x);
};

} // namespace orv::script
