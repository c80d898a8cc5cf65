#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Money in the book: signed 32-bit cents of the main currency, in memory and on disk.
// Products and quotients go through 64 bits; nothing here ever touches a double.
using Amount = int32_t;

// The largest amount a booking may carry, either sign. -2147483648 fits the type but not
// its negation (an expense or a transfer counts with the opposite sign), so it is no
// amount a user can enter. Sums of amounts (balances, totals) are kept in 64 bits.
constexpr Amount MaxAmount = 2147483647;
constexpr bool AmountInRange(int64_t cents)
{
    return cents >= -static_cast<int64_t>(MaxAmount) && cents <= MaxAmount;
}

// How amounts are written: the decimal separator (setting "Komma") and the symbol of the
// main currency (setting "Waehrung"). The group separator follows from the decimal one:
// "." when it is ",", else ",".
struct AmountFormat
{
    std::string decimalSeparator = ",";
    std::string symbol = "EUR";
};

// The amount text of every list, report and field: integer part of amount / 100 with
// thousands grouping, the decimal separator, two digits of cents, and on request a blank
// and the symbol. -0,50 keeps its sign. Takes 64 bits so that balances and totals show in
// full. Never fails.
std::string FormatAmount(int64_t amount, std::string_view decimalSeparator, bool withSymbol = false,
                         std::string_view symbol = {});
std::string FormatAmount(int64_t amount, const AmountFormat& format, bool withSymbol = false);

// The form the amount field shows while it is edited: no grouping, at least one digit before
// the separator ("0,05", "-0,50", "1234,56").
std::string formatAmountPlain(int64_t amount, std::string_view decimalSeparator);

// Converts a foreign amount with a currency's rate (units of the foreign currency per main
// unit, times 10000): amount * 10000 / rate in 64 bits, truncated toward zero. A rate of 0 or
// 10000 leaves the amount unchanged; so does a negative rate, which only a damaged record can
// hold. A result beyond MaxAmount is clamped to it (either sign) rather than wrapped.
Amount ConvertAmount(Amount amount, int32_t rate);
// The same conversion without clamping, for checking that the result is an amount.
int64_t ConvertAmountExact(Amount amount, int32_t rate);

// Reads a typed amount ("12,50", "12.5", "-3,5", "1.234,56", "1,234.56", "+7", "12") into
// cents. Blanks around the number are allowed; a leading "+" or "-" gives the sign.
//
// A lone "," or "." is the decimal separator, whichever the setting says (users type either);
// one or two digits may follow it ("5" counts tenths). When both appear, the last one is the
// decimal separator and the other groups thousands. A separator that occurs more than once, or
// the group separator of the setting followed by exactly three digits ("1.234" with ","), groups
// thousands. Anything else (letters, a third fraction digit, an empty number, a value beyond
// MaxAmount either side) answers false and leaves out unchanged; tooLarge, when given, tells
// whether the text was a well-formed number beyond MaxAmount.
bool ReadAmount(std::string_view text, std::string_view decimalSeparator, Amount& out, bool* tooLarge = nullptr);

// The amount field's full form: a number, optionally a blank and a currency code ("12,50 USD").
// currencyCode receives the code as typed (empty for the main currency). Answers false when the
// number part does not read; out and currencyCode are then unchanged.
bool ReadAmountWithCurrency(std::string_view text, std::string_view decimalSeparator, Amount& out,
                            std::string& currencyCode, bool* tooLarge = nullptr);

// The process-wide formatter settings the application reads once at start (and again after the
// currency options change them). Thread-safe.
void SetAmountFormat(const AmountFormat& format);
AmountFormat GetAmountFormat();
// FormatAmount with the process-wide settings. (No bool overload: FormatAmount(a, ",") would
// silently pick it, a pointer converting to bool before it converts to a string.)
std::string FormatAmount(int64_t amount);
std::string FormatAmountWithSymbol(int64_t amount);
