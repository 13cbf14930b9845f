// The quiet stand-in for the editor's dialogs: every question is cancelled.
#include "editor/engine/EditorQuestions.h"
#include <atomic>
#include "editor/engine/WindowServices.h"

namespace {

// Answers the engine's questions without a user, cancelling each one, until SetEditorQuestions
// swaps in another object; Questions() hands out whichever one gInstalled points to.
class QuietQuestions final : public EditorQuestions {
public:
    LONG MessageDialog(LONG, LONG, const std::string&, const std::string&, LONG) override { return kAnswerCancel; }
    LONG QuestionBox(const std::string&, const std::string&) override { return kAnswerCancel; }
    bool SortDialog(LONG, LONG, SortChoice*) override { return false; }
    bool TranslateDialog(LONG, LONG, TranslateChoice*) override { return false; }
    BOOL SaveAs(LONG, LONG) override { return 0; }
    bool CtrlDown() override { return false; }
};

QuietQuestions gQuiet;
// Atomic because worker threads may ask while another object is being installed.
std::atomic<EditorQuestions*> gInstalled{&gQuiet};

} // namespace

EditorQuestions& Questions() { return *gInstalled.load(); }

// The replaced object is not deleted; it must outlive questions still running on it.
void SetEditorQuestions(EditorQuestions* questions) { gInstalled.store(questions ? questions : &gQuiet); }
