// FEDPRINT.so over the real federal module: what it queues and how a copy comes out on the
// character grid.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModuleReturn.h"
#include "engine/PrintManager.h"

namespace tolvar::test {
namespace {

class FederalPrint : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(ProgramDir() / "FEDPRINT.so")) GTEST_SKIP() << "no FEDPRINT.so";
        std::string reason;
        ASSERT_TRUE(ret_.Load({}, &reason)) << reason;
        print_ = ret_.Modules().GetFederalModule()->GetPrintManager();
        ASSERT_NE(print_, nullptr);
        ret_.ApplyAll({"USF1040.SINGLE=1", "USF1040.FNAME=John", "USDW2.WAGES=30000.50"});
        print_->ClearQueue();
    }
    FormCopy* CopyOf(const char* form, int ordinal = 1) {
        return ret_.Federal()->GetForm(ret_.Federal()->FindForm(form), ordinal);
    }
    // The element on a page whose text is exactly this, or null.
    static const PrintElement* Find(PrintPage* page, const std::string& text) {
        for (int i = 0; i < page->GetElementCount(); ++i) {
            if (page->GetElement(i).text == text) return &page->GetElement(i);
        }
        return nullptr;
    }
    // The text printed at the right of a label's row.
    static std::string ValueBeside(PrintPage* page, const PrintElement& label) {
        for (int i = 0; i < page->GetElementCount(); ++i) {
            const PrintElement& e = page->GetElement(i);
            if (&e != &label && e.row == label.row && e.column > label.column) return e.text;
        }
        return "(none)";
    }
    ModuleReturn ret_;
    PrintManager* print_ = nullptr;
};

TEST_F(FederalPrint, CopyPrintsTitleThenEachFieldWithAValue) {
    print_->QueueCopy(CopyOf("USF1040"));
    ASSERT_EQ(print_->GetQueueCount(), 1);
    EXPECT_EQ(print_->GetQueuedItem(0), "USF1040,1");
    EXPECT_EQ(print_->GetQueuedItemTitle(0), "Form 1040 - U.S. Individual Income Tax Return");
    ASSERT_EQ(print_->GetPageCount(), 1);
    PrintPage* page = print_->GetPage(0);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(print_->GetPage(1), nullptr);

    const PrintElement* title = Find(page, "Form 1040 - U.S. Individual Income Tax Return");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->type, static_cast<int>(PrintElementKind::BoldText));

    const PrintElement* wages = Find(page, "7  Wages, salaries, tips, etc. Attach Form(s) W-2");
    ASSERT_NE(wages, nullptr);
    EXPECT_GT(wages->row, title->row);
    EXPECT_EQ(ValueBeside(page, *wages), "30,001");  // a whole-dollar line, rounded by the return
    const PrintElement* name = Find(page, "Your first name");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(ValueBeside(page, *name), "John");
    const PrintElement* single = Find(page, "1  Single");
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(ValueBeside(page, *single), "X");
    // Values end at the same column; fields without a value are left out.
    const PrintElement* value = Find(page, "30,001");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->column + static_cast<int>(value->text.size()), Find(page, "John")->column + 4);
    EXPECT_EQ(Find(page, "11  Alimony received"), nullptr);
    EXPECT_EQ(Find(page, "3  Married filing separately"), nullptr);
}

TEST_F(FederalPrint, LongCopyContinuesOnAnotherPage) {
    std::vector<std::string> facts;
    for (const char* code : {"AL", "AR", "AZ", "CO", "CT", "DC", "DE", "GA", "HI", "IA", "ID", "IL", "IN"}) {
        for (const char* kind : {"PIGGYBACK", "SO", "COMBO", "ONLY", "STANDALONE"}) {
            facts.push_back(std::string("USWEFWksht.") + kind + code + "=1");
        }
    }
    ret_.ApplyAll(facts);  // 65 boxes: more than one page holds
    print_->QueueCopy(CopyOf("USWEFWKSHT"));
    ASSERT_EQ(print_->GetPageCount(), 2);
    EXPECT_NE(Find(print_->GetPage(1), "E-File Worksheet - Electronic filing choices and signature (continued)"), nullptr);
    int rows = 0;
    for (int p = 0; p < 2; ++p) {
        PrintPage* page = print_->GetPage(p);
        for (int i = 0; i < page->GetElementCount(); ++i) rows += page->GetElement(i).text == "X" ? 1 : 0;
    }
    EXPECT_EQ(rows, 65);
}

TEST_F(FederalPrint, ReturnQueuesFormsAndWorksheetsWithData) {
    ret_.ApplyAll({"USWDEPEND.FNAME=Ann"});
    print_->QueueReturn();
    std::vector<std::string> items;
    for (int i = 0; i < print_->GetQueueCount(); ++i) items.push_back(print_->GetQueuedItem(i));
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front(), "USF1040,1");
    EXPECT_NE(std::find(items.begin(), items.end(), "USWDEPEND,1"), items.end());
    for (const std::string& item : items) EXPECT_EQ(item.rfind("USDW2", 0), std::string::npos) << item;
    EXPECT_EQ(print_->GetPageCount(), print_->GetQueueCount());
}

TEST_F(FederalPrint, PrintSetsTextsAndDeletedCopies) {
    EXPECT_EQ(print_->QueuePrintSet("PrintEFileForms"), 1);
    EXPECT_EQ(print_->GetQueuedItem(0), "USF1040,1");
    EXPECT_EQ(print_->QueuePrintSet("NoSuchSet"), 0);
    print_->ClearQueue();
    EXPECT_EQ(print_->GetPageCount(), 0);

    print_->QueueText("Note", std::string(100, 'a') + "\nsecond line");
    ASSERT_EQ(print_->GetPageCount(), 1);
    EXPECT_NE(Find(print_->GetPage(0), "second line"), nullptr);
    EXPECT_NE(Find(print_->GetPage(0), std::string(80, 'a')), nullptr);  // wrapped at the margin
    EXPECT_NE(Find(print_->GetPage(0), std::string(20, 'a')), nullptr);

    // A copy deleted after it was queued is left out of the pages.
    print_->ClearQueue();
    ret_.ApplyAll({"USWDEPEND.FNAME=Ann"});
    FormCopy* dependent = CopyOf("USWDEPEND");
    print_->QueueCopy(dependent);
    ret_.Federal()->DeleteForm(dependent);
    EXPECT_EQ(print_->GetQueueCount(), 1);
    EXPECT_EQ(print_->GetPageCount(), 0);
}

}  // namespace
}  // namespace tolvar::test
