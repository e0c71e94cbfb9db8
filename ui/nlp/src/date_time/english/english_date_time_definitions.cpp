/*
 * Keeps the English date and time patterns as named templates and hands them out by name, as
 * composed text or as a compiled expression. Large patterns are built from small ones:
 * DateExtractor7S names DayPrefix, which names WeekDayRegex and SpecialDayRegex, and the latter
 * names RelativeRegex, so an edit to a small template reaches each pattern above it. The three
 * accessors share one table, created at the first request, and the datePattern helpers of the
 * header reach it through regex(). Names are plain strings resolved at run time, so a renamed
 * entry must be renamed in the placeholders and callers too; the compiler does not notice a
 * mismatch.
 */
#include "ui/nlp/src/date_time/english/english_date_time_definitions.h"

#include "ui/nlp/src/regular_expressions/pattern_table.h"

namespace nlp {

namespace {

// Every pattern of the English recognizer, as stored: a template's {Name} placeholders are
// replaced by the composed definition of that name. Names with a "BaseDateTime." or
// "BaseNumbers." prefix belong to the language-neutral tables.
constexpr PatternDefinition kDefinitions[] = {
    // Language-neutral building blocks.
    {u"BaseDateTime.FourDigitYearRegex", uR"~(\b(?<![$])(?<year>((1\d|20)\d{2})|2100)(?!\.0\b)\b)~"},
    {u"BaseDateTime.CheckDecimalRegex", uR"~((?![,.]\d))~"},
    {u"BaseDateTime.BaseAmDescRegex", uR"~((am\b|a\s*\.\s*m\s*\.|a[\.]?\s*m\b))~"},
    {u"BaseDateTime.BasePmDescRegex", uR"~((pm\b|p\s*\.\s*m\s*\.|p[\.]?\s*m\b))~"},
    {u"BaseDateTime.BaseAmPmDescRegex", uR"~((ampm))~"},
    {u"BaseDateTime.HourRegex", uR"~((?<!\d[,.])(?<hour>2[0-4]|[0-1]?\d)(h)?)~"},
    {u"BaseDateTime.MinuteRegex", uR"~((?<min>[0-5]\d)(?!\d))~"},
    {u"BaseDateTime.SecondRegex", uR"~((?<sec>[0-5]?\d))~"},
    {u"BaseDateTime.DeltaMinuteRegex", uR"~((?<deltamin>[0-5]?\d))~"},
    {u"BaseDateTime.RangeConnectorSymbolRegex", uR"~((--|-|—|——|~|–))~"},
    {u"BaseNumbers.NumberMultiplierRegex", uR"~((K|k|MM?|mil|G|T|B|b))~"},
    {u"BaseNumbers.MultiplierLookupRegex", uR"~((k|m(il|m)?|t|g|b))~"},
    {u"BaseNumbers.CommonCurrencySymbol", uR"~((¥|\$|€|£|₩))~"},

    // Date constants.
    {u"WeekDayRegex", uR"~(\b(?<weekday>(?:sun|mon|tues?|thurs?|fri)(day)?|thu|wedn(esday)?|weds?|sat(urday)?)s?\b)~"},
    {u"DayRegex", uR"~((the\s*)?(?<!(\d:|\$)\s*|\d)(?<day>(?:3[0-1]|[1-2]\d|0?[1-9])(?:th|nd|rd|st)?)(?=\b|t))~"},
    {u"MonthNumRegex", uR"~((?<month>1[0-2]|(0)?[1-9])\b)~"},
    {u"MonthRegexNoWordBoundary", uR"~((?<month>apr(il)?|aug(ust)?|dec(ember)?|feb(ruary)?|jan(uary)?|july?|june?|mar(ch)?|may|nov(ember)?|oct(ober)?|sept(ember)?|sep)(?!\p{L}))~"},
    {u"DatePreposition", uR"~(\b(on|in))~"},
    {u"DateExtractorNoSep", uR"~(\b((?<![$])(?<year>((1\d|20)\d{2})|2100)(\s+(?<month>1[0-2]|(0)?[1-9])\s+(?<day>(?:3[0-1]|[1-2]\d|0?[1-9]))|(?<month>1[0-2]|(0)?[1-9])(?<day>(?:3[0-1]|[1-2]\d|0?[1-9])))\b))~"},
    {u"PrefixWeekDayRegex", uR"~((\s*((,?\s*on)|[-—–])))~"},
    {u"LastNegPrefix", uR"~((?<!(w(ill|ould|on\s*'\s*t)|m(ay|ight|ust)|sh(all|ould(n\s*'\s*t)?)|c(an(\s*'\s*t|not)?|ould(n\s*'\s*t)?))(\s+not)?\s+))~"},
    {u"PastPrefixRegex", uR"~(((this\s+)?past)\b)~"},
    {u"UpcomingPrefixRegex", uR"~(((this\s+)?((up)?coming)))~"},
    {u"FlexibleDayRegex", uR"~((?<DayOfMonth>([A-Za-z]+\s)?[A-Za-z\d]+))~"},
    {u"OclockRegex", uR"~((?<oclock>o\s*((’|‘|')\s*)?clock|sharp))~"},
    {u"LaterEarlyRegex", uR"~(((?<early>earl(y|ier)(\s+|-))|(?<late>late(r?\s+|-))))~"},
    {u"MealTimeRegex", uR"~(\b(at\s+)?(?<mealTime>breakfast|brunch|lunch(\s*time)?|dinner(\s*time)?|supper)\b)~"},
    {u"WrittenOneToNineRegex", uR"~((?:one|two|three|four|five|six|seven|eight|nine))~"},
    {u"WrittenElevenToNineteenRegex", uR"~((?:eleven|twelve|(?:thir|four|fif|six|seven|eigh|nine)teen))~"},
    {u"WrittenTensRegex", uR"~((?:ten|twenty|thirty|fou?rty|fifty|sixty|seventy|eighty|ninety))~"},
    {u"WrittenCenturyOrdinalYearRegex", uR"~((?:twenty(\s+(one|two))?|ten|eleven|twelve|thirteen|fifteen|eighteen|(?:four|six|seven|nine)(teen)?|one|two|three|five|eight))~"},
    {u"SinceRegex", uR"~((?:(?:\b(?:since|after\s+or\s+equal\s+to|(starting|beginning)(\s)?(?:from|on|with)?|as\s+early\s+as|(any\s+time\s+)from)\b\s*?)|(?<!\w|<)(>=))(\s+the)?)~"},
    {u"SpecialYearPrefixes", uR"~((calendar|(?<special>fiscal|school)))~"},
    {u"AfterNextSuffixRegex", uR"~(\b(after\s+(the\s+)?next)\b)~"},
    {u"InclusiveModPrepositions", uR"~((?<include>((on|in|at)\s+or\s+)|(\s+or\s+(on|in|at))))~"},
    {u"ThisPrefixRegex", uR"~((this|current)\b)~"},
    {u"TimeUnitRegex", uR"~(([^a-z]{1,}|\b)(?<unit>(h(ou)?r|min(ute)?|sec(ond)?)(?<plural>s)?|h)\b)~"},
    {u"RestrictedTimeUnitRegex", uR"~((?<unit>hour|minute)\b)~"},
    {u"DateUnitRegex", uR"~((?<unit>(decade|y(ea)?(r)?|(?<uoy>month|week)|(?<business>(business\s+|week\s*))?(?<uoy>day)|fortnight|weekend)(?<plural>s)?|(?<=(^|\s)\d{1,4})[ymwd])\b)~"},
    {u"SeasonDescRegex", uR"~((?<seas>spring|summer|fall|autumn|winter))~"},
    {u"DecadeRegex", uR"~((?<decade>(?:nough|twen|thir|fou?r|fif|six|seven|eigh|nine)ties|two\s+thousands))~"},
    {u"SetWeekDayRegex", uR"~(\b(?<prefix>on\s+)?(?<weekday>morning|afternoon|evening|night|(sun|mon|tues|wednes|thurs|fri|satur)day)s\b)~"},
    {u"NowRegex", uR"~(\b(?<now>(right\s+)?now|as\s+soon\s+as\s+possible|asap|recently|previously|at\s+(present|this\s+time|th(e|is)\s+minute|the\s+(moment|present\s+time)))\b)~"},
    {u"PeriodicRegex", uR"~(\b(?<periodic>((?<multiplier>semi|bi|tri)(\s*|-))?(daily|monthly|weekly|quarterly|yearly|annual(ly)?))\b)~"},
    {u"ImplicitDayRegex", uR"~((the\s*)?(?<day>(?:3[0-1]|[0-2]?\d)(?:th|nd|rd|st))\b)~"},
    {u"TasksModeNextPrefix", uR"~((?<next>next\s+))~"},

    // Composed date building blocks.
    {u"AmDescRegex", uR"~((?:{BaseDateTime.BaseAmDescRegex}))~"},
    {u"PmDescRegex", uR"~((:?{BaseDateTime.BasePmDescRegex}))~"},
    {u"AmPmDescRegex", uR"~((:?{BaseDateTime.BaseAmPmDescRegex}))~"},
    {u"SpecialDescRegex", uR"~(((?<ipm>)p\b))~"},
    {u"DescRegex", uR"~((:?(:?({OclockRegex}\s+)?(?<desc>({AmPmDescRegex}|{AmDescRegex}|{PmDescRegex}|{SpecialDescRegex})))|{OclockRegex}))~"},
    {u"TimeOfDayRegex", uR"~(\b(?<timeOfDay>((((in\s+the\s+){LaterEarlyRegex}?(morning|afternoon|night(-?time)?|evening)s)|((in\s+the\s+)?{LaterEarlyRegex}?(in(\s+the)?\s+)?(morning|afternoon|night(-?time)?|evening)))|{MealTimeRegex}|(((in\s+(the)?\s+)?)(daytime|business\s+hours?))))\b)~"},
    {u"MonthRegex", uR"~(\b{MonthRegexNoWordBoundary})~"},
    {u"RelativeRegex", uR"~(\b(?<order>following|next|(up)?coming|this|{LastNegPrefix}last|past|previous|current|the)\b)~"},
    {u"StrictRelativeRegex", uR"~(\b(?<order>following|next|(up)?coming|this|{LastNegPrefix}last|past|previous|current)\b)~"},
    {u"PreviousPrefixRegex", uR"~(({LastNegPrefix}last|previous|{PastPrefixRegex})\b)~"},
    {u"NextPrefixRegex", uR"~(\b(following|next|{UpcomingPrefixRegex})\b)~"},
    {u"SpecialDayRegex", uR"~(\b((the\s+)?day before yesterday|(the\s+)?day after (tom(?:orrow)?|tmrw?)|the\s+day\s+(before|after)(?!=\s+day)|((the\s+)?({RelativeRegex}|my)\s+day)|yesterday|tom(?:orrow)?|tmrw?|tod(?:ay)?|otd|current date)\b)~"},
    {u"DayPrefix", uR"~(\b({WeekDayRegex}|{SpecialDayRegex})\b)~"},
    {u"WrittenNumRegex", uR"~((?:{WrittenOneToNineRegex}|{WrittenElevenToNineteenRegex}|{WrittenTensRegex}(\s+{WrittenOneToNineRegex})?))~"},
    {u"WrittenMonthRegex", uR"~((((the\s+)?month of\s+)?{MonthRegex}))~"},
    {u"RelativeMonthRegex", uR"~((?<relmonth>((day\s+)?of\s+)?{RelativeRegex}\s+month)\b)~"},
    {u"MonthSuffixRegex", uR"~((?<msuf>(?:(in|of|on)\s+)?({RelativeMonthRegex}|{WrittenMonthRegex})))~"},
    {u"TwoDigitYearRegex", uR"~(\b(?<![$])(?<year>([0-9]\d))(?!(\s*((\:\d)|{AmDescRegex}|{PmDescRegex}|\.\d)))\b)~"},
    {u"DateYearRegex", uR"~((?<year>{BaseDateTime.FourDigitYearRegex}|(?<!,\s?){TwoDigitYearRegex}|{TwoDigitYearRegex}(?=(\.(?!\d)|[?!;]|$))))~"},
    {u"DateExtractorYearTermRegex", uR"~((\s+|\s*[/\\.,-]\s*|\s+of\s+){DateYearRegex})~"},
    {u"WrittenCenturyFullYearRegex", uR"~((?:(one|two)\s+thousand((\s+and)?\s+{WrittenOneToNineRegex}\s+hundred)?))~"},
    {u"CenturyRegex", uR"~(\b(?<century>{WrittenCenturyFullYearRegex}|{WrittenCenturyOrdinalYearRegex}(\s+hundred)?)\b)~"},
    {u"LastTwoYearNumRegex", uR"~((?:(zero\s+)?{WrittenOneToNineRegex}|{WrittenElevenToNineteenRegex}|{WrittenTensRegex}(\s+{WrittenOneToNineRegex})?))~"},
    {u"FullTextYearRegex", uR"~(\b((?<firsttwoyearnum>{CenturyRegex})(\s+and)?\s+(?<lasttwoyearnum>{LastTwoYearNumRegex})\b|\b(?<firsttwoyearnum>{WrittenCenturyFullYearRegex}|{WrittenCenturyOrdinalYearRegex}\s+hundred))\b)~"},
    {u"YearRegex", uR"~((?:{BaseDateTime.FourDigitYearRegex}|{FullTextYearRegex}))~"},
    {u"YearSuffix", uR"~(((,|\sof)?\s*({DateYearRegex}|{FullTextYearRegex})))~"},
    {u"SinceYearSuffixRegex", uR"~((^\s*{SinceRegex}(\s*(the\s+)?year\s*)?{YearSuffix}))~"},
    {u"OneWordPeriodRegex", uR"~(\b((((the\s+)?month of\s+)?({StrictRelativeRegex}\s+)?{MonthRegex})|(month|year) to date|(?<toDate>((un)?till?|to)\s+date)|({RelativeRegex}\s+)?(my\s+)?((?<business>working\s+week|workweek)|week(end)?|month|fortnight|(({SpecialYearPrefixes}\s+)?year))(?!((\s+of)?\s+\d+(?!({BaseDateTime.BaseAmDescRegex}|{BaseDateTime.BasePmDescRegex}))|\s+to\s+date))(\s+{AfterNextSuffixRegex})?)\b)~"},
    {u"LaterRegex", uR"~(\b(?:later(?!((\s+in)?\s*{OneWordPeriodRegex})|(\s+{TimeOfDayRegex})|\s+than\b)|from now|(from|after)\s+(?<day>tom(?:orrow)?|tmrw?|tod(?:ay)?))\b)~"},
    {u"WithinNextPrefixRegex", uR"~(\b(within(\s+the)?(\s+(?<next>{NextPrefixRegex}))?)\b)~"},
    {u"RelativeDayRegex", uR"~(\b(((the\s+)?{RelativeRegex}\s+day))\b)~"},
    {u"SpecificTimeOfDayRegex", uR"~(\b(({StrictRelativeRegex}\s+{TimeOfDayRegex})\b|\b(?<pm>toni(ght|te)))s?\b)~"},
    {u"HourRegex", uR"~(\b{BaseDateTime.HourRegex})~"},

    // Date patterns.
    {u"DateExtractor1", uR"~(\b({DayPrefix}\s*[,-]?\s*)?(({MonthRegex}[\.]?\s*[/\\.,-]?\s*{DayRegex})|(\({MonthRegex}\s*[-./]\s*{DayRegex}\)))(?!\s*\-\s*\d{2}\b)(\s*\(\s*{DayPrefix}\s*\))?({DateExtractorYearTermRegex}\b)?)~"},
    {u"DateExtractor3", uR"~(\b({DayPrefix}(\s+|\s*,\s*))?((?:{DayRegex})?[\.]?(\s+|\s*[-,/]\s*|\s+of\s+|\s*)(\b)?{MonthRegexNoWordBoundary}[\.]?((\s+in)?{DateExtractorYearTermRegex})?|{BaseDateTime.FourDigitYearRegex}\s*[-./]?\s*(the\s+)?(?<day>(?:3[0-1]|[1-2]\d|0?[1-9])(?:th|nd|rd|st)?)[\.]?(\s+|\s*[-,/]\s*|\s+of\s+){MonthRegex}[\.]?)\b)~"},
    {u"DateExtractor4", uR"~(\b{MonthNumRegex}\s*[/\\\-]\s*{DayRegex}[\.]?\s*[/\\\-]\s*{DateYearRegex})~"},
    {u"DateExtractor5", uR"~(\b({DayPrefix}(\s*,)?\s+)?{DayRegex}\s*[/\\\-\.]\s*({MonthNumRegex}|{MonthRegex})\s*[/\\\-\.]\s*{DateYearRegex}(?!\s*[/\\\-\.]\s*\d+))~"},
    {u"DateExtractor6", uR"~((?<={DatePreposition}\s+)({StrictRelativeRegex}\s+)?({DayPrefix}\s+)?{MonthNumRegex}[\-\.]{DayRegex}(?![%]){BaseDateTime.CheckDecimalRegex}\b)~"},
    {u"DateExtractor7L", uR"~(\b({DayPrefix}(\s*,)?\s+)?{MonthNumRegex}\s*/\s*{DayRegex}{DateExtractorYearTermRegex}(?![%])\b)~"},
    {u"DateExtractor7S", uR"~(\b({DayPrefix}(\s*,)?\s+)?{MonthNumRegex}\s*/\s*{DayRegex}(?![%]){BaseDateTime.CheckDecimalRegex}\b)~"},
    {u"DateExtractor8", uR"~((?<={DatePreposition}\s+)({StrictRelativeRegex}\s+)?({DayPrefix}\s+)?{DayRegex}[\\\-]{MonthNumRegex}(?![%]){BaseDateTime.CheckDecimalRegex}\b)~"},
    {u"DateExtractor9L", uR"~(\b({DayPrefix}(\s*,)?\s+)?{DayRegex}\s*/\s*{MonthNumRegex}{DateExtractorYearTermRegex}(?![%])\b)~"},
    {u"DateExtractor9S", uR"~(\b({DayPrefix}(\s*,)?\s+)?{DayRegex}\s*/\s*{MonthNumRegex}{BaseDateTime.CheckDecimalRegex}(?![%])\b)~"},
    {u"DateExtractorA", uR"~(\b({DayPrefix}(\s*,)?\s+)?(({BaseDateTime.FourDigitYearRegex}\s*[/\\\-\.]\s*({MonthNumRegex}|{MonthRegex})\s*[/\\\-\.]\s*{DayRegex})|({MonthRegex}\s*[/\\\-\.]\s*{BaseDateTime.FourDigitYearRegex}\s*[/\\\-\.]\s*(the\s+)?(?<day>(?:3[0-1]|[1-2]\d|0?[1-9])(?:th|nd|rd|st)?))|({DayRegex}\s*[/\\\-\.]\s*{BaseDateTime.FourDigitYearRegex}\s*[/\\\-\.]\s*{MonthRegex})|{DateExtractorNoSep}))~"},

    // Implicit dates.
    {u"OnRegex", uR"~((?<=\bon\s+)({DayRegex}s?)\b)~"},
    {u"ImplicitDayAfterPreposition", uR"~((?<=\b(on|at|in)\s+)((?<day>(3[0-1]|[0-2]?\d)(?:th|nd|rd|st))s?)\b)~"},
    {u"SpecialDate", uR"~((?=\b(on|at)\s+the\s+){DayRegex}\b)~"},
    {u"ThisRegex", uR"~(\b(this(\s*week{PrefixWeekDayRegex}?)?\s*{WeekDayRegex})|({WeekDayRegex}((\s+of)?\s+this\s*week))\b)~"},
    {u"LastDateRegex", uR"~(\b({PreviousPrefixRegex}(\s*week{PrefixWeekDayRegex}?)?\s*{WeekDayRegex})|({WeekDayRegex}(\s+(of\s+)?last\s*week))\b)~"},
    {u"NextDateRegex", uR"~(\b({NextPrefixRegex}(\s*week{PrefixWeekDayRegex}?)?\s*{WeekDayRegex})|((on\s+)?{WeekDayRegex}((\s+of)?\s+(the\s+following|(the\s+)?next)\s*week))\b)~"},
    {u"ImplicitWeekDayRegex", uR"~(\b(?<weekday>(?<!(easter|palm)\s+)sunday|(?<!easter\s+)saturday|(?<!(easter|cyber)\s+)monday|mon|(?<!black\s+)friday|fri|(?:tues?|thurs?)(day)?|thu|wedn(esday)?|weds?|((?<=on\s+)(sat|sun)))\b)~"},
    {u"WeekDayOfMonthRegex", uR"~((?<wom>(the\s+)?(?<cardinal>first|1st|second|2nd|third|3rd|fourth|4th|fifth|5th|last)\s+(week\s+{MonthSuffixRegex}[\.]?\s+(on\s+)?{WeekDayRegex}|{WeekDayRegex}\s+{MonthSuffixRegex})))~"},
    {u"SpecialDayWithNumRegex", uR"~(\b((?<number>{WrittenNumRegex})\s+days?\s+from\s+(?<day>yesterday|tom(?:orrow)?|tmrw?|tod(?:ay)?|current date))\b)~"},
    {u"RelativeWeekDayRegex", uR"~(\b({WrittenNumRegex}\s+{WeekDayRegex}\s+(from\s+now|later))\b)~"},

    // Numbers with a month, weekdays next to a date.
    {u"MonthEnd", uR"~({MonthRegex}\s*(the)?\s*$)~"},
    {u"ForTheRegex", uR"~(\b((((?<=\bfor\s+)the\s+{FlexibleDayRegex})|((?<=\bon\s+)(the\s+)?{FlexibleDayRegex}(?<=(st|nd|rd|th))))(?<end>\s*(,|\.(?!\d)|!|\?|$))))~"},
    {u"WeekDayAndDayOfMonthRegex", uR"~(\b{WeekDayRegex}\s+(the\s+{FlexibleDayRegex})\b)~"},
    {u"WeekDayAndDayRegex", uR"~(\b{WeekDayRegex}\s+(?!(the)){DayRegex}(?!([-:]|(\s+({AmDescRegex}|{PmDescRegex}|{OclockRegex}))))\b)~"},
    {u"OfMonth", uR"~(^(\s*(day\s+)?of)?\s*{MonthRegex})~"},
    {u"WeekDayStart", uR"~(^\s+(on\s+)?{WeekDayRegex}\b)~"},
    {u"WeekDayEnd", uR"~((this\s+)?{WeekDayRegex}\s*,?\s*$)~"},
    {u"TasksModeDurationToDatePatterns", uR"~(\b({TasksModeNextPrefix}((?<week>week)|(?<month>month)|(?<year>year)))\b)~"},

    // Modifiers of the merged extractor.
    {u"AfterRegex", uR"~(((\b{InclusiveModPrepositions}?((after(\s+on)?(?!\sfrom)|(?<!no\s+)later\s+than)|((year\s+)?greater\s+than))(?!\s+or\s+equal\s+to){InclusiveModPrepositions}?\b\s*?)|(?<!\w|<)((?<include>>\s*=)|>))(\s+the)?)~"},
    {u"BeforeRegex", uR"~(((\b{InclusiveModPrepositions}?(?:before|in\s+advance\s+of|prior\s+to|(no\s+later|earlier|sooner)\s+than|ending\s+(with|on)|by|(un)?till?|(?<include>as\s+late\s+as)){InclusiveModPrepositions}?\b\s*?)|(?<!\w|>)((?<include><\s*=)|<))(\s+the)?)~"},
    {u"AroundRegex", uR"~((?:\b(?:around|circa)\s*?\b)(\s+the)?)~"},
    {u"SuffixAfterRegex", uR"~(\b(((at)\s)?(or|and)\s+(above|after|later|greater)(?!\s+than))\b)~"},

    // Times.
    {u"HourNumRegex", uR"~(\b(?<hournum>zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve)\b)~"},
    {u"PeriodHourNumRegex", uR"~(\b(?<hour>twenty(\s+(one|two|three|four))?|eleven|twelve|thirteen|fifteen|eighteen|(four|six|seven|nine)(teen)?|zero|one|two|three|five|eight|ten)\b)~"},
    {u"MinuteNumRegex", uR"~((((?<tens>twenty|thirty|fou?rty|fifty)(\s*-?\s*))?(?<minnum>one|two|three|four|five|six|seven|eight|nine)|(?<minnum>ten|eleven|twelve|thirteen|fifteen|eighteen|(four|six|seven|nine)(teen)|twenty|thirty|forty|fifty)))~"},
    {u"DeltaMinuteNumRegex", uR"~((((?<tens>twenty|thirty|fou?rty|fifty)(\s*-?\s*))?(?<deltaminnum>one|two|three|four|five|six|seven|eight|nine)|(?<deltaminnum>ten|eleven|twelve|thirteen|fifteen|eighteen|(four|six|seven|nine)(teen)|twenty|thirty|forty|fifty)))~"},
    {u"FivesRegex", uR"~((?<tens>(?:fifteen|(?:twen|thir|fou?r|fif)ty(\s*five)?|ten|five))\b)~"},
    {u"AmRegex", uR"~((?<am>((?:at|in|around|circa|on|for)\s+(the\s+)?)?((early|late)\s+)?(morning)))~"},
    {u"PmRegex", uR"~((?<pm>(((?:at|in|around|circa|on|for)\s+(the\s+)?)?(((early|late)\s+)?(afternoon|evening)|midnight|lunchtime))|((at|in|around|on|for)\s+(the\s+)?night)))~"},
    {u"PmRegexFull", uR"~((?<pm>((?:at|in|around|circa|on|for)\s+(the\s+)?)?(((early|late)\s+)?(afternoon|evening)|(mid)?night|lunchtime)))~"},
    {u"MidnightRegex", uR"~((?<midnight>mid\s*(-\s*)?night))~"},
    {u"MidmorningRegex", uR"~((?<midmorning>mid\s*(-\s*)?morning))~"},
    {u"MidafternoonRegex", uR"~((?<midafternoon>mid\s*(-\s*)?afternoon))~"},
    {u"MiddayRegex", uR"~((?<midday>mid\s*(-\s*)?day|((12\s)?noon)))~"},
    {u"TimeTokenPrefix", u"at "},
    {u"WrittenTimeRegex", uR"~((?<writtentime>{HourNumRegex}\s+{MinuteNumRegex}(\s+(minutes?|mins?))?))~"},
    {u"LessThanOneHour", uR"~((?<lth>(a\s+)?quarter|three quarter(s)?|half( an hour)?|{BaseDateTime.DeltaMinuteRegex}(\s+(minutes?|mins?)|(?=\s+past))|{DeltaMinuteNumRegex}(\s+(minutes?|mins?)|(?=\s+past))))~"},
    {u"TimePrefix", uR"~((?<prefix>{LessThanOneHour}\s+(past|to)))~"},
    {u"MidTimeRegex", uR"~((?<mid>({MidnightRegex}|{MidmorningRegex}|{MidafternoonRegex}|{MiddayRegex})))~"},
    {u"BasicTime", uR"~(\b(?<basictime>{WrittenTimeRegex}|{HourNumRegex}|{BaseDateTime.HourRegex}:{BaseDateTime.MinuteRegex}(:{BaseDateTime.SecondRegex})?|{BaseDateTime.HourRegex}(?![%\d])))~"},
    {u"TimeSuffix", uR"~((?<suffix>{AmRegex}|{PmRegex}|{OclockRegex}))~"},
    {u"TimeSuffixFull", uR"~((?<suffix>{AmRegex}|{PmRegexFull}|{OclockRegex}))~"},
    {u"TimeRegexWithDotConnector", uR"~(({BaseDateTime.HourRegex}(\s*\.\s*){BaseDateTime.MinuteRegex}))~"},
    {u"TimeRegex1", uR"~(\b({TimePrefix}\s+)?({WrittenTimeRegex}|{HourNumRegex}|{BaseDateTime.HourRegex})(\s*|[.]){DescRegex})~"},
    {u"TimeRegex2", uR"~((\b{TimePrefix}\s+)?(t)?{BaseDateTime.HourRegex}(\s*)?:(\s*)?{BaseDateTime.MinuteRegex}((\s*)?:(\s*)?{BaseDateTime.SecondRegex})?(?<iam>a)?((\s*{DescRegex})|\b))~"},
    {u"TimeRegex3", uR"~((\b{TimePrefix}\s+)?{BaseDateTime.HourRegex}\.{BaseDateTime.MinuteRegex}(\s*{DescRegex}))~"},
    {u"TimeRegex4", uR"~(\b{TimePrefix}\s+{BasicTime}(\s*{DescRegex})?\s+{TimeSuffix}\b)~"},
    {u"TimeRegex5", uR"~(\b{TimePrefix}\s+{BasicTime}((\s*{DescRegex})|\b))~"},
    {u"TimeRegex6", uR"~(({BasicTime})(\s*{DescRegex})?\s+{TimeSuffix}\b)~"},
    {u"TimeRegex7", uR"~(\b{TimeSuffixFull}\s+(at\s+)?{BasicTime}((\s*{DescRegex})|\b))~"},
    {u"TimeRegex9", uR"~(\b{PeriodHourNumRegex}(\s+|-){FivesRegex}((\s*{DescRegex})|\b))~"},
    {u"TimeRegex10", uR"~(\b({TimePrefix}\s+)?{BaseDateTime.HourRegex}(\s*h\s*){BaseDateTime.MinuteRegex}(\s*{DescRegex})?)~"},
    {u"TimeRegex11", uR"~(\b((?:({TimeTokenPrefix})?{TimeRegexWithDotConnector}(\s*{DescRegex}))|(?:(?:{TimeTokenPrefix}{TimeRegexWithDotConnector})(?!\s*per\s*cent|%))))~"},
    {u"ConnectNumRegex", uR"~(\b{BaseDateTime.HourRegex}(?<min>[0-5][0-9])\s*{DescRegex})~"},
    {u"AtRegex", uR"~(\b(?:(?:(?<=\b(at|(at)?\s*around|circa)\s+)(?:{WrittenTimeRegex}|{HourNumRegex}|{BaseDateTime.HourRegex}(?!\.\d)(\s*((?<iam>a)|(?<ipm>p)))?|{MidTimeRegex}))|{MidTimeRegex})\b)~"},
    {u"TimeBeforeAfterRegex", uR"~(\b(((?<=\b(before|no later than|by|after)\s+)({WrittenTimeRegex}|{HourNumRegex}|{BaseDateTime.HourRegex}|{MidTimeRegex}))|{MidTimeRegex})\b)~"},
    {u"IshRegex", uR"~(\b({BaseDateTime.HourRegex}(-|——)?ish|noon(ish)?)\b)~"},

    // Date-times.
    {u"NonTimeContextTokens", uR"~((building))~"},
    {u"DateTimeTimeOfDayRegex", uR"~(\b(?<timeOfDay>morning|(?<pm>afternoon|night|evening))\b)~"},
    {u"DateTimeSpecificTimeOfDayRegex", uR"~(\b(({RelativeRegex}\s+{DateTimeTimeOfDayRegex})\b|\btoni(ght|te))\b)~"},
    {u"SimpleTimeOfTodayAfterRegex", uR"~((?<!{NonTimeContextTokens}\s*)\b({HourNumRegex}|{BaseDateTime.HourRegex})\s*(,\s*)?(in\s+)?{DateTimeSpecificTimeOfDayRegex}\b)~"},
    {u"TimeOfTodayAfterRegex", uR"~(^\s*(,\s*)?(in\s+)?{DateTimeSpecificTimeOfDayRegex})~"},
    {u"SimpleTimeOfTodayBeforeRegex", uR"~(\b{DateTimeSpecificTimeOfDayRegex}(\s*,)?(\s+(at|around|circa))?\s*({HourNumRegex}|{BaseDateTime.HourRegex})\b)~"},
    {u"TimeOfTodayBeforeRegex", uR"~({DateTimeSpecificTimeOfDayRegex}(\s*,)?(\s+(at|around|circa|in|on))?\s*$)~"},
    {u"NumberAsTimeRegex", uR"~(\b({WrittenTimeRegex}|{PeriodHourNumRegex}|{BaseDateTime.HourRegex})\b)~"},

    // Durations.
    {u"DurationUnitRegex", uR"~((?<unit>{DateUnitRegex}|h(ou)?rs?|h|min(ute)?s?|sec(ond)?s?|nights?)\b)~"},
    {u"RelativeDurationUnitRegex", uR"~((?:(?:(?<=({NextPrefixRegex}|{PreviousPrefixRegex}|{ThisPrefixRegex})\s+)({DurationUnitRegex}))|((the|my))\s+({RestrictedTimeUnitRegex})))~"},
    {u"InexactNumberRegex", uR"~(\b((a\s+)?few|some|several|(?<NumTwoTerm>(a\s+)?couple(\s+of)?))\b)~"},
    {u"InexactNumberUnitRegex", uR"~(({InexactNumberRegex})\s+({DurationUnitRegex}))~"},
    {u"AnUnitRegex", uR"~((\b((?<half>(half)\s+)?an?|another)|(?<half>(1/2|½|half)))\s+{DurationUnitRegex})~"},
    {u"NumberCombinedWithDurationUnit", uR"~(\b(?<num>\d+(\.\d*)?)(-)?{DurationUnitRegex})~"},
    {u"SuffixAndRegex", uR"~((?<suffix>\s*(and)\s+(an?\s+)?(?<suffix_num>half|quarter)))~"},
    {u"DurationFollowedUnit", uR"~((^\s*{DurationUnitRegex}\s+{SuffixAndRegex})|(^\s*{SuffixAndRegex}?(\s+|-)?{DurationUnitRegex}))~"},

    // Holidays.
    {u"HolidayList1", uR"~((?<holiday>mardi gras|(washington|mao)'s birthday|juneteenth|(jubilee|freedom)(\s+day)|chinese new year|(new\s+(years'|year\s*'s|years?)\s+eve)|(new\s+(years'|year\s*'s|years?)(\s+day)?)|may\s*day|yuan dan|christmas eve|(christmas|xmas)(\s+day)?|black friday|yuandan|easter(\s+(sunday|saturday|monday))?|clean monday|ash wednesday|palm sunday|maundy thursday|good friday|white\s+(sunday|monday)|trinity sunday|pentecost|corpus christi|cyber monday))~"},
    {u"HolidayList2", uR"~((?<holiday>(thanks\s*giving|all saint's|white lover|s(?:ain)?t?(\.)?\s+(?:patrick|george)(?:')?(?:s)?|us independence|all hallow|all souls|guy fawkes|cinco de mayo|halloween|qingming|dragon boat|april fools|tomb\s*sweeping)(\s+day)?))~"},
    {u"HolidayList3", uR"~((?<holiday>(?:independence|presidents(?:')?|mlk|martin luther king( jr)?|canberra|ascension|columbus|tree( planting)?|arbor|labou?r|((international|int'?l)\s+)?workers'?|mother'?s?|father'?s?|female|women('s)?|single|teacher'?s|youth|children|girls|lovers?|earth|inauguration|groundhog|valentine'?s|baptiste|bastille|veterans(?:')?|memorial|mid[ \-]autumn|moon|spring|lantern)\s+day))~"},
    {u"HolidayList4", uR"~((?<holiday>ramad(h)?an|ram(a)?zan|ramathan|eid al(-|\s+)adha|eid al(-|\s+)azha|eidul(-|\s+)azha|feast of the sacrifice|(islamic|arabic|hijri) new year|eid al(-|\s+)fitr|festival of breaking the fast))~"},
    {u"HolidayRegex", uR"~(\b(({StrictRelativeRegex}\s+({HolidayList1}|{HolidayList2}|{HolidayList3}|{HolidayList4}))|(?<holidayWeekend>((the\s+)?weekend\s+of\s+)({HolidayList1}|{HolidayList2}|{HolidayList3}|{HolidayList4})(\s+((of\s+)?({YearRegex}|{RelativeRegex}\s+year)))?)|(({HolidayList1}|{HolidayList2}|{HolidayList3}|{HolidayList4})((?<holidayWeekend>(\s+weekend)(\s+((of\s+)?({YearRegex}|{RelativeRegex}\s+year)))?)|(\s+(of\s+)?({YearRegex}|{RelativeRegex}\s+year)(?<holidayWeekend>\s+weekend)?))?))\b)~"},

    // The merged extractor.
    {u"FailFastRegex", uR"~({BaseDateTime.DeltaMinuteRegex}|\b(?:{BaseDateTime.BaseAmDescRegex}|{BaseDateTime.BasePmDescRegex})|{BaseDateTime.BaseAmPmDescRegex}|\b(?:zero|{WrittenOneToNineRegex}|{WrittenElevenToNineteenRegex}|{WrittenTensRegex}|{WrittenMonthRegex}|{SeasonDescRegex}|{DecadeRegex}|centur(y|ies)|weekends?|quarters?|hal(f|ves)|yesterday|to(morrow|day|night)|tmr|noonish|\d(-|——)?ish|((the\s+\w*)|\d)(th|rd|nd|st)|(mid\s*(-\s*)?)?(night|morning|afternoon|day)s?|evenings?|noon|lunch(time)?|dinner(time)?|(day|night)time|overnight|dawn|dusk|sunset|hours?|hrs?|h|minutes?|mins?|seconds?|secs?|eo[dmy]|mardi[ -]?gras|birthday|eve|christmas|xmas|thanksgiving|halloween|yuandan|easter|yuan dan|april fools|cinco de mayo|all (hallow|souls)|guy fawkes|(st )?patrick|hundreds?|noughties|aughts|thousands?)\b|{WeekDayRegex}|{SetWeekDayRegex}|{NowRegex}|{PeriodicRegex}|\b({DateUnitRegex}|{ImplicitDayRegex}))~"},
    // Fixed patterns of the extractor and parser configurations.
    {u"MoreThanRegex", uR"~(\b(more\s+than)\b)~"},
    {u"LessThanRegex", uR"~(\b(less\s+than)\b)~"},
    {u"DurationConnectorRegex", uR"~(^\s*(?<connector>\s+|and|,)\s*$)~"},
    {u"DuringRegex", uR"~(\b(for|during)\s+the\s+(?<unit>year|month|week|day|fortnight)\b)~"},
    {u"HalfRegex", uR"~(((an?\s*)|\b)(?<half>half\s+(?<unit>year|month|week|fortnight|day|hour))\b)~"},
    {u"AllRegex", uR"~(\b(?<all>(all|full|whole)(\s+|-)(?<unit>year|month|week|day|fortnight))\b)~"},
    {u"BeforeAfterRegex", uR"~(\b((?<before>before)|(?<after>from|after))\b)~"},
    {u"InConnectorRegex", uR"~(\b(in)\b)~"},
    {u"RangeUnitRegex", uR"~(\b(?<unit>years?|months?|weeks?|fortnights?)\b)~"},
    {u"AgoRegex", uR"~(\b(ago|earlier|before\s+(?<day>yesterday|tod(?:ay)?))\b)~"},
    {u"PrefixArticleRegex", uR"~(\bthe\s+)~"},
    {u"InvalidDayNumberPrefix", uR"~((\d[.,:]|[$£€]\s*)$)~"},
    {u"LeadingDotRegex", uR"~(^[\.])~"},
    {u"UnspecificEndOfRegex", uR"~(\b(the\s+)?(eod|(end\s+of\s+day))\b)~"},
    {u"SpecificEndOfRegex", uR"~((the\s+)?end of(\s+the)?\s*$)~"},
    {u"DateNumberConnectorRegex", uR"~(^\s*(?<connector>\s+at)\s*$)~"},
    {u"DateTimeSuffixRegex", uR"~(^\s*(in the\s+)?(morning|afternoon|evening|night)\b)~"},
    {u"PrepositionRegex", uR"~((?<prep>^(,\s*)?(at|on|of)(\s+the)?$))~"},
    {u"DateTimeConnectorRegex", uR"~(^(-|,|for|t|around|circa|@)$)~"},
    {u"NightRegex", uR"~(\b(mid)?night\b)~"},
    {u"LunchRegex", uR"~(\blunchtime\b)~"},
    {u"ToTokenRegex", uR"~(\b(to)$)~"},
    {u"HalfTokenRegex", uR"~(^(half))~"},
    {u"QuarterTokenRegex", uR"~(^((a\s+)?quarter))~"},
    {u"ThreeQuarterTokenRegex", uR"~(^(three\s+quarters?))~"},
    {u"NowTimeRegex", uR"~((now|at\s+(present|this\s+time|th(e|is)\s+minute|the\s+(moment|(current|present)\s+time))))~"},
    {u"RecentlyTimeRegex", uR"~((recently|previously))~"},
    {u"AsapTimeRegex", uR"~((as soon as possible|asap))~"},
    {u"AmTimeRegex", uR"~((?<am>morning))~"},
    {u"PmTimeRegex", uR"~(\b(?<pm>afternoon|evening|night)\b)~"},
    {u"NightTimeRegex", uR"~((night))~"},
    {u"AmbiguityNightKey", uR"~(night$)~"},
    {u"AmbiguityNightFilter", uR"~(\bnight(\s*|-)(club|light|market|shift|work(er)?)s?\b)~"},
    {u"TermFilterOneOnOne", uR"~(\b(1\s*:\s*1(?!\d))|(one (on )?one|one\s*-\s*one|one\s*:\s*one)\b)~"},
    {u"TermFilterBareUnit", uR"~(^(the\s+)?(day|week|month|year)$)~"},
    {u"FromToRegex", uR"~((\b(from).+(to|and|or)\b.+))~"},
    {u"AmbiguousRangeModifierPrefix", uR"~((from))~"},
    {u"EqualRegex", uR"~((?<!<|>)=)~"},
    {u"UnspecificDatePeriodRegex", uR"~(^(week|fortnight|month|year)$)~"},
    {u"WhitespaceTrimRegex", uR"~(^(\s*).*(\s*)$)~"},
    {u"MorningStartEndRegex", uR"~((^(morning|{AmDescRegex}))|((morning|{AmDescRegex})$))~"},
    {u"AfternoonStartEndRegex", uR"~((^(afternoon|{PmDescRegex}))|((afternoon|{PmDescRegex})$))~"},
    {u"EveningStartEndRegex", uR"~((^(evening))|((evening)$))~"},
    {u"NightStartEndRegex", uR"~((^(over|to)?ni(ght|te))|((over|to)?ni(ght|te)$))~"},
    {u"NumberEndingRegex", uR"~(^(?:\s+(?<meeting>meeting|appointment|conference|((skype|teams|zoom|facetime)\s+)?call)\s+to\s+(?<newTime>{PeriodHourNumRegex}|{HourRegex})([\.]?$|(\.,|,|!|\?))))~"},
};

// Gives the accessors below their single shared table. As a function-local static it is
// constructed on the first call, not at program start, so code that runs during static
// initialization can already ask for a pattern, and C++ guarantees that concurrent first calls
// construct it once. Later calls return the same object. It has to stay one unchanging instance:
// references obtained from it are handed to callers, and datePattern<Name>() keeps such a
// reference for the rest of the process.
const PatternTable& table() {
    // Placeholders are matched by the full name, prefix included: {HourRegex} is the entry that
    // puts a word boundary before {BaseDateTime.HourRegex}, so the two are not interchangeable.
    // Braces around digits are ordinary quantifiers, as in \d{2}, so an entry name must not look
    // like a count. Spaces in a template count as well: TimeTokenPrefix is the plain text "at "
    // and TimeRegex11 puts the hour right behind it, so without its trailing space "at 5.30" would
    // no longer match through that token. kDefinitions is a compile-time constant and is therefore
    // ready whenever the first call comes.
    static const PatternTable instance(kDefinitions);
    return instance;
}

}  // namespace

// Returns the text after the placeholders are filled in, for callers that need the pattern itself
// and not a match. For MonthRegex that is a word boundary followed by the whole list of month
// names. The text can repeat a group name: DateYearRegex opens a group "year" around
// FourDigitYearRegex, which has a "year" group of its own. Many regex engines refuse such repeats,
// so compile through regex(), which passes the text through the group clean-up first, and do not
// feed this string to an engine directly. The reference points into the shared table, so no copy
// is made.
const QString& EnglishDateTime::definition(const QString& name) {
    return table().definition(name);
}

// Serves the datePattern helpers, which dereference the result at once, so it has to refer to a
// compiled expression. They pass a name made with QString::fromRawData, which does not own its
// characters: the name may be compared during the call, but a shallow copy of it must not be kept
// afterwards. The choice among similar patterns rests with the caller and the name it asks for.
// "4/5", for example, matches both DateExtractor7S, which reads month 4 and day 5, and
// DateExtractor9S, which reads day 4 and month 5.
const Regex& EnglishDateTime::regex(const QString& name) {
    return table().regex(name);
}

// The list includes the building blocks, such as DatePreposition or the plain token
// TimeTokenPrefix, and not just the patterns used for matching on their own. Since a test compiles
// every name returned here, each template must be a valid expression by itself once its
// placeholders are filled: parentheses have to balance within one entry and cannot be opened in
// one template and closed in another. The names carry their "BaseDateTime." or "BaseNumbers."
// prefix, so each can be passed back to definition() or regex() as it is.
QStringList EnglishDateTime::definitionNames() {
    return table().names();
}

}  // namespace nlp
