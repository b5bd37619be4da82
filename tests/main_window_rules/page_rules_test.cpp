// What each main page shows around it, and what the agreement boxes do to
// the install buttons and the reminder.
#include <gtest/gtest.h>

#include "app/main_window_pages.h"

namespace {

// Pages -1 and 4 are outside the four known pages and fall back to bg1 with title page 0. Unlike
// kPageOneClick, they hide the language control. Only the progress page starts the animation,
// shows the logo and hides the title buttons.
TEST(PageLooks, EachPageHasItsBackgroundTitleAndButtons) {
  struct Case {
    int page;
    const wchar_t* background;
    int titlePage;  // -1: left as it is
    bool startAnimation, stopAnimation, startFinished, titleButtons, logo, back, language;
  } cases[] = {
      {kPageOneClick, L"res\\mainWnd\\bg1.png", 1, false, false, false, true, false, false, true},
      {kPageCustom, L"res\\mainWnd\\bg2.png", 1, false, false, false, true, false, true, true},
      {kPageProgress, L"res\\mainWnd\\bg3.png", -1, true, false, false, false, true, false, false},
      {kPageFinished, L"res\\mainWnd\\bg4.png", 2, false, true, true, true, false, false, false},
      {-1, L"res\\mainWnd\\bg1.png", 0, false, false, false, true, false, false, false},
      {4, L"res\\mainWnd\\bg1.png", 0, false, false, false, true, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    const PageLook look = LookOfPage(c.page);
    EXPECT_STREQ(c.background, look.background);
    EXPECT_EQ(c.titlePage, look.titlePage);
    EXPECT_EQ(c.startAnimation, look.startAnimation);
    EXPECT_EQ(c.stopAnimation, look.stopAnimation);
    EXPECT_EQ(c.startFinished, look.startFinishedAnimation);
    EXPECT_EQ(c.titleButtons, look.titleButtonsVisible);
    EXPECT_EQ(c.logo, look.logoVisible);
    EXPECT_EQ(c.back, look.backVisible);
    EXPECT_EQ(c.language, look.languageVisible);
  }
}

// Turn::Keep means the control is left as it is. A treaty change always sets the link to the
// treaty box. The custom button turns on only when terms are ticked and the service box is absent
// or ticked, and the reminder turns off in exactly those rows. For example, with {true, true,
// false}, the link turns on, custom turns off and the reminder is kept.
TEST(AgreementBoxes, ChangesFollowTheBoxesState) {
  constexpr Turn K = Turn::Keep, On = Turn::On, Off = Turn::Off;
  struct Case {
    const char* what;
    AgreementBox changed;
    AgreementState state;  // treaty selected, service exists, service selected
    Turn link, custom, oneClick, reminder;
  } cases[] = {
      {"terms ticked, no service box (the product skin)", AgreementBox::Treaty, {true, false, false}, On, On, K, Off},
      {"terms unticked, no service box", AgreementBox::Treaty, {false, false, false}, Off, Off, K, K},
      {"terms ticked, service ticked", AgreementBox::Treaty, {true, true, true}, On, On, K, Off},
      {"terms ticked, service unticked", AgreementBox::Treaty, {true, true, false}, On, Off, K, K},
      {"service ticked, terms ticked", AgreementBox::Service, {true, true, true}, K, On, On, K},
      {"service ticked, terms unticked", AgreementBox::Service, {false, true, true}, K, K, On, K},
      {"service unticked", AgreementBox::Service, {true, true, false}, K, Off, Off, K},
      // The link is a check box in looks only: it mirrors the terms box.
      {"link clicked, terms ticked", AgreementBox::TreatyLink, {true, false, false}, On, K, K, K},
      {"link clicked, terms unticked", AgreementBox::TreatyLink, {false, false, false}, Off, K, K, K},
  };
  // A service change drives the default button from the service box alone. Custom turns off when
  // service is unticked, turns on when both boxes are ticked, and is kept when terms are unticked.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const AgreementEffects e = OnAgreementChanged(c.changed, c.state);
    EXPECT_EQ(c.link, e.treatyLink);
    EXPECT_EQ(c.custom, e.customButton);
    EXPECT_EQ(c.oneClick, e.defaultButton);
    EXPECT_EQ(c.reminder, e.reminder);
  }
}

}  // namespace
