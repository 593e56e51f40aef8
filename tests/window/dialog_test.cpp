// The "kxDialog" class: its record and the dialog-procedure answers of DialogProc.
#include "window/dialog.h"

#include "window_fixture.h"

namespace {

// Answers every message but WM_DESTROY with a chosen value.
struct AnsweringWindow : kxWindow {
  using kxWindow::kxWindow;
  PlResult answer = kxDefault;
  PlResult HandleMessage(uint32_t message, PlWParam first, PlLParam second) override {
    // Destruction still goes to the base class, so its own handling runs whatever answer a test
    // has chosen.
    if (message == PL_WM_DESTROY) return kxWindow::HandleMessage(message, first, second);
    return answer;
  }
};

using DialogTest = WindowFixture;

TEST_F(DialogTest, RegistersTheWindowClassRecordUnderItsOwnName) {
  // The test counts class registrations exactly, so it starts from a fresh headless state.
  headless::reset();
  ASSERT_NE(RegisterWindowClass(testInstance()), 0);
  ASSERT_NE(RegisterDialogClass(testInstance()), 0);
  const auto classes = headless::callsNamed("RegisterClass");
  ASSERT_EQ(classes.size(), 2u);
  EXPECT_EQ(classes[0].text, "kxWindow");
  EXPECT_EQ(classes[1].text, "kxDialog");
  EXPECT_EQ(classes[1].args[0], 0x4003);
  EXPECT_EQ(classes[1].args[3], reinterpret_cast<intptr_t>(testInstance()));
  // Comparing the whole argument list ties the two records together: the classes may differ in
  // name, but a change to any recorded argument of one alone fails here.
  EXPECT_EQ(classes[1].args, classes[0].args);  // style, extras, instance, icon, cursor, brush
  EXPECT_NE(classes[1].args[4], 0);             // the application icon
}

TEST_F(DialogTest, AnswersAsADialogProcedure) {
  ASSERT_NE(RegisterDialogClass(testInstance()), 0);
  const PlWindow dialog = plCreateWindow(0, "kxDialog", "d", PL_WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                         nullptr, nullptr, testInstance(), nullptr);
  ASSERT_NE(dialog, nullptr);
  headless::clearCalls();
  EXPECT_EQ(DialogProc(dialog, PL_WM_ERASEBKGND, 0, 0), 0);  // no object in the slot

  AnsweringWindow* object = makeWindow<AnsweringWindow>("w", 0, 0, 100, 100, false, true);
  // DialogProc finds its object through the window's user data. The object was made with a window
  // of its own, and storing it here makes it answer for the dialog too.
  plSetWindowUserData(dialog, reinterpret_cast<intptr_t>(object));
  const struct {
    PlResult handler;
    PlResult answer;
  } cases[] = {{kxHandled, 1}, {kxDefault, 0}, {42, 42}, {-7, -7}};
  for (const auto& c : cases) {
    object->answer = c.handler;
    EXPECT_EQ(DialogProc(dialog, PL_WM_SIZE, 0, 0), c.answer) << c.handler;
  }
  // A dialog procedure leaves default handling to its caller by returning 0, so even the kxDefault
  // case must not call DefWindowProc.
  EXPECT_TRUE(headless::callsNamed("DefWindowProc").empty());
  // Emptying the slot detaches the object, so later messages to the dialog no longer reach it.
  plSetWindowUserData(dialog, 0);
}

}  // namespace
