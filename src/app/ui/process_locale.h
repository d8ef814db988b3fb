#pragma once
// The locale the program runs in, whatever the user's system settings say.

// Called right after the QApplication is made (which takes the locale from
// the environment): dates, times and Qt's own dialogs in Chinese, and the C
// library's numeric conventions back to "C", so that no number the program
// or a library it calls writes or reads takes the user's decimal comma.
// The program itself never formats or reads numbers through the C library's
// locale (std::to_chars and std::from_chars throughout); this guards the
// libraries it calls.
void useProgramLocale();
