#include "reports/views/TEditorForm.h"

#include "platform/base/Text.h"
#include "platform/component/Strings.h"
#include "platform/data/DataSet.h"
#include "platform/data/tests/MemoryDataSet.h"
#include "platform/ui/Buttons.h"
#include "platform/ui/Edits.h"

#include <gtest/gtest.h>

namespace orv::reports {
namespace {

using namespace platform::data;
using platform::data::testing::TMemoryDataSet;
using platform::ui::TCustomForm;

TEditorForm& Editor(TCustomForm& f) { return static_cast<TEditorForm&>(f); }

TEST(EditorTest, StringListsTakeTheEditOnlyOnOk)
{
    platform::component::TStrings strings;
    strings.SetText("a\r\nb");
    for (bool ok : {false, true}) {
        SCOPED_TRACE(ok);
        TCustomForm::AnswerModal([ok](TCustomForm& f) {
            EXPECT_EQ(Editor(f).M1->Lines()->List().Count(), 2);
            // OK is spelled with the Cyrillic letters О and К.
            EXPECT_EQ(platform::base::ToUtf8(Editor(f).Button1->Caption()), "&ОК");
            Editor(f).M1->Lines()->SetText("c");
            (ok ? Editor(f).Button1 : Editor(f).Button2)->Click();
        });
        EXPECT_EQ(EditStringsInEditor(&strings), ok ? platform::ui::mrOk : platform::ui::mrCancel);
    }
    EXPECT_EQ(strings.List().Text(), "c\r\n");
}

TEST(EditorTest, MemoFieldIsEditedWithoutPosting)
{
    testing::Table table{{TVariant(1), TVariant("first\r\nsecond")}};
    TMemoryDataSet ds({{"ID", TFieldType::ftInteger}, {"NOTE", TFieldType::ftMemo}}, &table);
    ds.Open();
    TCustomForm::AnswerModal([](TCustomForm& f) {
        EXPECT_EQ(Editor(f).M1->Lines()->List()[1], "second");
        Editor(f).Button2->Click();
    });
    EXPECT_EQ(EditBlobFieldInEditor(&ds, &ds.FieldByName("NOTE")), platform::ui::mrCancel);
    EXPECT_EQ(ds.State(), TDataSetState::dsBrowse);
    TCustomForm::AnswerModal([](TCustomForm& f) {
        Editor(f).M1->Lines()->SetText("changed");
        Editor(f).Button1->Click();
    });
    EXPECT_EQ(EditBlobFieldInEditor(&ds, &ds.FieldByName("NOTE")), platform::ui::mrOk);
    EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
    EXPECT_EQ(ds.FieldByName("NOTE").AsString(), "changed\r\n");
    EXPECT_EQ(ds.Writes, 0);
    ds.Cancel();
}

} // namespace
} // namespace orv::reports
