#pragma once
// The main window's page rules, apart from the window so that they can be
// checked without one: what each page of "mainTabLt" shows around it, and
// what a change of the agreement boxes does to the buttons.

// Pages of "mainTabLt".
enum MainPage : int { kPageOneClick = 0, kPageCustom = 1, kPageProgress = 2, kPageFinished = 3 };

// Everything that follows from the main page shown.
struct PageLook {
  const wchar_t* background = L"res\\mainWnd\\bg1.png";  // of "winCtn"
  int titlePage = 0;                                     // of "titleTabLt"; -1 keeps the current one
  bool startAnimation = false;      // "progressAnLb" starts
  bool stopAnimation = false;       // "progressAnLb"'s frame timer is killed
  bool startFinishedAnimation = false;  // "finishedLbl" starts
  bool titleButtonsVisible = true;  // "titleGrpCtn": minimise and close
  bool logoVisible = false;         // "installLogo"
  bool backVisible = false;         // "backBtn"
  bool languageVisible = false;     // "languageCombo": only while choices are made
};

PageLook LookOfPage(int page);

// What a change of one agreement box does. Keep: leave as it is.
enum class Turn { Keep, On, Off };

struct AgreementEffects {
  Turn treatyLink = Turn::Keep;     // "treatyBtn" selected
  Turn customButton = Turn::Keep;   // "customeBtn" enabled
  Turn defaultButton = Turn::Keep;  // "defaultInstallBtn" enabled
  Turn reminder = Turn::Keep;       // "tipLbl" visible
};

enum class AgreementBox { Treaty, Service, TreatyLink };  // "treatyCb", "serviceCb", "treatyBtn"

// The state of the boxes after the change. The skin may lack "serviceCb"
// (the product skin does): then only the terms count.
struct AgreementState {
  bool treatySelected = false;
  bool serviceExists = false;
  bool serviceSelected = false;
};

AgreementEffects OnAgreementChanged(AgreementBox changed, const AgreementState& state);
