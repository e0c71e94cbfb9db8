/*
 * Builds a locale's canonical name from its language, script and country, swapping deprecated
 * language and country codes for their preferred ones on the way. The stored codes stay as they
 * were given; the replacement happens on each call, through two constant tables searched by one
 * helper.
 */
#include "ui/quillane/l10n/locale.h"

namespace quillane {
namespace {

struct Replacement {
  QStringView deprecated;
  QStringView preferred;
};

// Deprecated subtags and their preferred values from the IANA Language Subtag Registry.
constexpr Replacement kLanguageReplacements[] = {
    {u"in", u"id"},   {u"iw", u"he"},   {u"ji", u"yi"},   {u"jw", u"jv"},   {u"mo", u"ro"},
    {u"aam", u"aas"}, {u"adp", u"dz"},  {u"aue", u"ktz"}, {u"ayx", u"nun"}, {u"bjd", u"drl"},
    {u"ccq", u"rki"}, {u"cjr", u"mom"}, {u"cka", u"cmr"}, {u"cmk", u"xch"}, {u"drh", u"khk"},
    {u"drw", u"prs"}, {u"gav", u"dev"}, {u"hrr", u"jal"}, {u"ibi", u"opa"}, {u"kgh", u"kml"},
    {u"koj", u"kwv"}, {u"kvs", u"gdj"}, {u"kwq", u"yam"}, {u"kxe", u"tvd"}, {u"kzj", u"dtp"},
    {u"kzt", u"dtp"}, {u"lii", u"raq"}, {u"lmm", u"rmx"}, {u"meg", u"cir"}, {u"mst", u"mry"},
    {u"mwj", u"vaj"}, {u"myt", u"mry"}, {u"nad", u"xny"}, {u"nnx", u"ngv"}, {u"nts", u"pij"},
    {u"oun", u"vaj"}, {u"pcr", u"adx"}, {u"pmc", u"huw"}, {u"pmu", u"phr"}, {u"ppa", u"bfy"},
    {u"ppr", u"lcq"}, {u"pry", u"prt"}, {u"puz", u"pub"}, {u"sca", u"hle"}, {u"tdu", u"dtp"},
    {u"thc", u"tpo"}, {u"thx", u"oyb"}, {u"tie", u"ras"}, {u"tkk", u"twm"}, {u"tlw", u"weo"},
    {u"tmp", u"tyj"}, {u"tne", u"kak"}, {u"tnf", u"prs"}, {u"tsf", u"taj"}, {u"uok", u"ema"},
    {u"xba", u"cax"}, {u"xia", u"acn"}, {u"xkh", u"waw"}, {u"xsj", u"suj"}, {u"ybd", u"rki"},
    {u"yma", u"lrr"}, {u"ymt", u"mtm"}, {u"yos", u"zom"}, {u"yuu", u"yug"},
};

constexpr Replacement kRegionReplacements[] = {
    {u"BU", u"MM"}, {u"DD", u"DE"}, {u"FX", u"FR"}, {u"TP", u"TL"}, {u"YD", u"YE"}, {u"ZR", u"CD"},
};

template <std::size_t N>
QString replaced(const QString& code, const Replacement (&table)[N]) {
  // The match is exact, including case: "iw" becomes "he", while "IW" comes back unchanged, as
  // does any code not in the table. The replacement itself is not looked up again.
  for (const Replacement& r : table)
    if (r.deprecated == code) return r.preferred.toString();
  return code;
}

}  // namespace

QString Locale::canonicalLanguageCode() const { return replaced(languageCode, kLanguageReplacements); }

std::optional<QString> Locale::canonicalCountryCode() const {
  // No country stays distinct from an empty one, a difference that name() relies on.
  if (!countryCode) return std::nullopt;
  return replaced(*countryCode, kRegionReplacements);
}

QString Locale::name() const {
  QString out = canonicalLanguageCode();
  // A country that is present but empty ends the name at the language and drops the script as
  // well: "zh", "Hant" and "" give "zh", whereas with no country at all they give "zh_Hant".
  if (countryCode && countryCode->isEmpty()) return out;
  if (scriptCode) out += QLatin1Char('_') + *scriptCode;
  // Uses the replaced region, so language "my" with country "BU" and no script gives "my_MM".
  if (const std::optional<QString> region = canonicalCountryCode()) out += QLatin1Char('_') + *region;
  return out;
}

}  // namespace quillane
