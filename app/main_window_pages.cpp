/*
 * Turns a page index or an agreement-box change into plain value structs that the window then
 * applies, so the rules run without a window. LookOfPage starts from PageLook's defaults and
 * overrides only what a page changes, so an unknown index gets the defaults. OnAgreementChanged
 * sets only the controls the changed box affects and leaves the rest as Keep.
 */
#include "app/main_window_pages.h"

PageLook LookOfPage(int page) {
  PageLook look;
  switch (page) {
    case kPageOneClick:
      look.titlePage = 1;
      look.languageVisible = true;
      break;
    case kPageCustom:
      look.background = L"res\\mainWnd\\bg2.png";
      look.titlePage = 1;
      look.backVisible = true;
      look.languageVisible = true;
      break;
    case kPageProgress:
      look.background = L"res\\mainWnd\\bg3.png";
      // -1 leaves the title page showing whatever it showed before.
      look.titlePage = -1;
      look.startAnimation = true;
      // Nothing may close the window while the package installs.
      look.titleButtonsVisible = false;
      look.logoVisible = true;
      break;
    case kPageFinished:
      look.background = L"res\\mainWnd\\bg4.png";
      look.titlePage = 2;
      look.stopAnimation = true;
      look.startFinishedAnimation = true;
      break;
    default:
      break;
  }
  return look;
}

AgreementEffects OnAgreementChanged(AgreementBox changed, const AgreementState& state) {
  AgreementEffects effects;
  const Turn treaty = state.treatySelected ? Turn::On : Turn::Off;
  switch (changed) {
    case AgreementBox::Treaty:
      effects.treatyLink = treaty;
      // With no service box in the skin, the terms alone enable custom install.
      if (state.treatySelected && (!state.serviceExists || state.serviceSelected)) {
        effects.customButton = Turn::On;
        effects.reminder = Turn::Off;
      } else {
        effects.customButton = Turn::Off;
      }
      break;
    case AgreementBox::Service:
      if (state.serviceSelected) {
        effects.defaultButton = Turn::On;
        if (state.treatySelected) effects.customButton = Turn::On;
      } else {
        effects.defaultButton = Turn::Off;
        effects.customButton = Turn::Off;
      }
      break;
    case AgreementBox::TreatyLink:
      // The link is a check box only in looks: clicking it must not change them.
      effects.treatyLink = treaty;
      break;
  }
  return effects;
}
