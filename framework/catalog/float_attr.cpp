// Numeric attributes: reading and writing values in any variant and unit, the no value,
// the value texts of the screen and of object XML, validation of typed texts with the
// range message, and the number's part of the object-XML element.
#include "framework/catalog/float_attr.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <immintrin.h>
#include <optional>

#include "framework/catalog/attr_items.h"
#include "framework/catalog/file_elements.h"
#include "framework/catalog/listing.h"
#include "framework/catalog/number_format.h"
#include "framework/catalog/refactor_copy.h"
#include "framework/catalog/units.h"
#include "framework/core/sub_obj.h"
#include "framework/util/exceptions.h"
#include "framework/util/message.h"
#include "framework/util/notify.h"
#include "framework/util/number_text.h"
#include "framework/util/session_log.h"
#include "framework/util/show_once.h"
#include "framework/util/text_helpers.h"
#include "framework/util/titles.h"
#include "framework/util/xml_doc.h"
#include "platform/message_box/message_box.h"

namespace {

/// Below this a stored value is written as "NaN".
constexpr double kStoredNoValueBelow = -99999990.0;
constexpr size_t kRememberedNameLength = 128;

/// The parameter of the last out-of-range report.
std::string& RememberedOutOfRange() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* name = new std::string;
    return *name;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// The listing and index of the last typed text whose digits the display would hide, and
/// the hidden-digits warning's show-once flag.
struct HiddenDigits {
    const CListing* listing = nullptr;
    int index = -1;
    bool warned = false;
};
HiddenDigits& RememberedHiddenDigits() {
    // Never freed: the live core's reset may run while the process exits.
    static auto* remembered = new HiddenDigits;
    return *remembered;
}

/// Variant commands (70 up) named by the lines of a title after its first.
constexpr int kVariantLines = 6;

/// The display digits a digits command sets; false for another command.
bool DigitsOfCommand(unsigned id, int& digits) {
    if (id >= CMD_SIGNIFICANT_DIGITS_1 && id < CMD_SIGNIFICANT_DIGITS_1 + 5) {
        digits = static_cast<int>(id - CMD_SIGNIFICANT_DIGITS_1) + 1;
    } else if (id == CMD_ALL_DIGITS) {
        digits = 15;
    } else if (id >= CMD_FIXED_DECIMALS_1 && id < CMD_FIXED_DECIMALS_1 + 4) {
        digits = -static_cast<int>(id - CMD_FIXED_DECIMALS_1) - 1;
    } else {
        return false;
    }
    return true;
}

/// The significant digits of a typed number: after the sign, leading zeros and points
/// (never the last character) are skipped; of the following run of digits and points, the
/// digits without the trailing zeros are counted.
int TypedSignificantDigits(std::string_view text) {
    size_t at = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    while (at + 1 < text.size() && (text[at] == '0' || text[at] == '.')) ++at;
    size_t end = at;
    while (end < text.size() && (IsDigit(text[end]) || text[end] == '.')) ++end;
    while (end > at && (text[end - 1] == '0' || text[end - 1] == '.')) --end;
    int count = 0;
    for (size_t i = at; i < end; ++i) count += IsDigit(text[i]) ? 1 : 0;
    return count;
}

/// What reading the stored texts of one attribute met: texts that are no numbers (read as
/// the no value) and numbers outside the listing's limits (kept as they are). Each kind is
/// written to the error log in one line naming the parameter.
struct StoredTextFaults {
    int unreadable = 0;
    std::string firstUnreadable;
    int outside = 0;
    double firstOutside = 0;

    /// The value of a stored text: null, empty and "NaN" are the no value, as is a text that
    /// is no number (counted).
    double Read(const char* text) {
        double value = kNoValueFloat;
        if (!text || !*text || std::strcmp(text, "NaN") == 0 || ParseNumberText(text, value)) return value;
        if (unreadable++ == 0) firstUnreadable = text;
        return kNoValueFloat;
    }
    void Outside(double value) {
        if (outside++ == 0) firstOutside = value;
    }
    void Tell(const std::string& name, int count) const {
        if (unreadable)
            AppLogError("Stored values of attr '" + name + "' that are no numbers, read as no value: " +
                        std::to_string(unreadable) + " of " + std::to_string(count) + ", the first '" +
                        firstUnreadable + "'.\n");
        if (outside)
            AppLogError("Stored values of attr '" + name + "' outside its limits: " + std::to_string(outside) +
                        " of " + std::to_string(count) + ", the first " + FloatNumberText(firstOutside, "%.15g") +
                        ".\n");
    }
};

/// A limit as the range message shows it: no trailing zeros after a point, no trailing point.
std::string LimitText(double value) {
    std::string text = FloatNumberText(value, "%f");
    if (text.find('.') != std::string::npos) {
        while (text.back() == '0') text.pop_back();
        if (text.back() == '.') text.pop_back();
    }
    return text;
}

std::string TitleOf(const std::string& key) {
    std::string title = AppTitle(key, TITLE_GET);
    return title.empty() ? key : title;
}

/// What the stores of one call share, resolved once: the caller's unit and whether values
/// are converted into the catalog unit, the variant, whether the listing refuses no value.
struct StoreContext {
    /// Into the catalog unit and back (for cumulative values), looked up once per write.
    std::optional<CUnitConversion> toCatalog, fromCatalog;
    bool convert = false;
    int variant = 0;
    bool refusesNoValue = false;
};

/// The store of one value into its place without the change notification (see SetFloat);
/// sumBefore is the sum of the stored values before it (read for cumulative values only).
int StoreValue(double& stored, double value, const StoreContext& context, double sumBefore) {
    if (value == kNoValueFloat) {
        if (context.refusesNoValue) return -1;
        if (stored == kNoValueFloat) return 0;
    } else {
        if (context.variant == kVariantCumulative) {
            if (context.convert) value = context.toCatalog->Apply(value);
            value -= sumBefore;
            if (context.convert) value = context.fromCatalog->Apply(value);
        } else if (context.variant != kVariantInterval) {
            return -1;
        }
        if (context.convert) value = context.toCatalog->Apply(value);
        if (CFloat::SameStoredValue(stored, value)) return 0;
    }
    stored = value;
    return 1;
}

/// Values the bulk store checks and then stores at a time (a cache line).
constexpr int kPlainChunk = 8;

/// StorePlainValues without vector instructions.
int StorePlainValuesScalar(double* stored, const double* values, int count, bool noValuePlain, FloatStoreSpan& span) {
    int done = 0;
    for (; done + kPlainChunk <= count; done += kPlainChunk) {
        const double* in = values + done;
        double* out = stored + done;
        bool special = false;
        for (int k = 0; k < kPlainChunk; ++k)
            special |= !(std::fabs(in[k]) <= DBL_MAX) || (!noValuePlain && in[k] == kNoValueFloat);
        if (special) break;
        for (int k = 0; k < kPlainChunk; ++k) {
            const bool same = in[k] == kNoValueFloat ? out[k] == in[k] : CFloat::SameAsPlain(out[k], in[k]);
            if (!same) span.Add(done + k, done + k + 1);
            out[k] = same ? out[k] : in[k];
        }
    }
    return done;
}

/// The lanes of a chunk that changed, one bit each from the first value: those not the same.
__attribute__((target("avx2"))) inline unsigned ChangedLanes(const __m256d* same) {
    return ~(static_cast<unsigned>(_mm256_movemask_pd(same[0])) | static_cast<unsigned>(_mm256_movemask_pd(same[1])) << 4) &
           0xFFu;
}

/// StorePlainValues four values to a register, a chunk at a time in one pass: the chunk and the
/// stored values are loaded once; a chunk that holds the stored values already, finite (and
/// not the no value, unless kNoValuePlain: stored minus value is then 0 of either sign, while
/// a value that differs or is not finite on either side leaves more than the sign) stores
/// nothing. Any other chunk is checked, then compared with the stored values and blended in
/// while it is still in registers; its flags are tested once.
template <bool kNoValuePlain>
__attribute__((target("avx2"))) int StorePlainValuesAvx2(double* stored, const double* values, int count,
                                                        FloatStoreSpan& span) {
    constexpr int kLanes = 4, kVectors = kPlainChunk / kLanes;
    const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7FFFFFFFFFFFFFFFLL));
    const __m256d largest = _mm256_set1_pd(DBL_MAX);
    const __m256d noValue = _mm256_set1_pd(kNoValueFloat);
    // The span runs from the first lane that changed to the last one of the last chunk blended.
    int done = 0, first = INT_MAX, last = -1;
    __m256d lastSame[kVectors];
    for (; done + kPlainChunk <= count; done += kPlainChunk) {
        __m256d in[kVectors], old[kVectors];
        __m256d differences = _mm256_setzero_pd();
        for (int k = 0; k < kVectors; ++k) {
            in[k] = _mm256_loadu_pd(values + done + k * kLanes);
            old[k] = _mm256_loadu_pd(stored + done + k * kLanes);
            differences = _mm256_or_pd(differences, _mm256_sub_pd(old[k], in[k]));
            if (!kNoValuePlain) differences = _mm256_or_pd(differences, _mm256_cmp_pd(in[k], noValue, _CMP_EQ_OQ));
        }
        if (_mm256_testz_si256(_mm256_castpd_si256(differences), _mm256_castpd_si256(magnitude))) continue;
        __m256d special = _mm256_setzero_pd();
        for (int k = 0; k < kVectors; ++k) {
            // Not finite (NaN compares unordered) or the no value.
            special = _mm256_or_pd(special, _mm256_cmp_pd(_mm256_and_pd(in[k], magnitude), largest, _CMP_NLE_UQ));
            if (!kNoValuePlain) special = _mm256_or_pd(special, _mm256_cmp_pd(in[k], noValue, _CMP_EQ_OQ));
        }
        if (!_mm256_testz_pd(special, special)) break;
        __m256d same[kVectors];
        for (int k = 0; k < kVectors; ++k) {
            // An infinite stored value counts as the same, except against the no value.
            same[k] = _mm256_or_pd(
                _mm256_cmp_pd(old[k], in[k], _CMP_EQ_OQ),
                _mm256_and_pd(_mm256_cmp_pd(_mm256_and_pd(old[k], magnitude), largest, _CMP_GT_OQ),
                              _mm256_cmp_pd(in[k], noValue, _CMP_NEQ_UQ)));
            _mm256_storeu_pd(stored + done + k * kLanes, _mm256_blendv_pd(in[k], old[k], same[k]));
        }
        if (const unsigned changed = ChangedLanes(same)) {
            if (first == INT_MAX) first = done + __builtin_ctz(changed);
            last = done;
            for (int k = 0; k < kVectors; ++k) lastSame[k] = same[k];
        }
    }
    if (last >= 0) span.Add(first, last + 32 - __builtin_clz(ChangedLanes(lastSame)));
    return done;
}

/// One register of StorePlainValuesAvx512: stores the lanes given from the first value,
/// marking those that differ in differs; false, storing nothing, when a lane is not plain.
__attribute__((target("avx512f"))) inline bool StorePlainLanes(double* stored, const double* values, __mmask8 lanes,
                                                             bool noValuePlain, __mmask8& differs) {
    const __m512d largest = _mm512_set1_pd(DBL_MAX);
    const __m512d noValue = _mm512_set1_pd(kNoValueFloat);
    const __m512d in = _mm512_maskz_loadu_pd(lanes, values);
    const __m512d old = _mm512_maskz_loadu_pd(lanes, stored);
    // Lanes that hold the stored value, finite, store nothing (as in StorePlainValuesAvx2).
    __mmask8 unlike = _mm512_mask_cmp_pd_mask(lanes, _mm512_sub_pd(old, in), _mm512_setzero_pd(), _CMP_NEQ_UQ);
    if (!noValuePlain) unlike |= _mm512_mask_cmp_pd_mask(lanes, in, noValue, _CMP_EQ_OQ);
    differs = 0;
    if (!unlike) return true;
    __mmask8 plain = _mm512_mask_cmp_pd_mask(lanes, _mm512_abs_pd(in), largest, _CMP_LE_OQ);
    if (!noValuePlain) plain = _mm512_mask_cmp_pd_mask(plain, in, noValue, _CMP_NEQ_UQ);
    if (plain != lanes) return false;
    // An infinite stored value counts as the same, except against the no value.
    __mmask8 differ = _mm512_mask_cmp_pd_mask(lanes, _mm512_abs_pd(old), largest, _CMP_NGT_UQ) |
                      _mm512_mask_cmp_pd_mask(lanes, in, noValue, _CMP_EQ_OQ);
    differ = _mm512_mask_cmp_pd_mask(differ, old, in, _CMP_NEQ_UQ);
    differs = differ;
    _mm512_mask_storeu_pd(stored, differ, in);
    return true;
}

/// StorePlainValuesAvx2 eight values to a register, and the last values that fill no
/// register under a mask. The tests of a lane are chained through masked compares, so that
/// the masks stay in mask registers: a lane is plain when its value is finite and not the no
/// value, and differs when the stored value is not equal to it and not infinite; only the
/// lanes that differ are written.
__attribute__((target("avx512f"))) int StorePlainValuesAvx512(double* stored, const double* values, int count,
                                                            bool noValuePlain, FloatStoreSpan& span) {
    constexpr int kLanes = 8;
    auto firstLanes = [](int n) { return static_cast<__mmask8>((1u << n) - 1); };
    __mmask8 differs = 0;
    // The values before the first cache line of the stored ones go first, so that no write
    // spans two lines; the values after the last whole register go last.
    const auto misaligned = static_cast<int>(reinterpret_cast<std::uintptr_t>(stored) / sizeof(double) % kLanes);
    const int head = std::min(count, (kLanes - misaligned) % kLanes);
    // The lanes that changed, from a register's first value at offset.
    auto note = [&span, &differs](int offset) {
        if (differs) span.Add(offset + __builtin_ctz(differs), offset + 32 - __builtin_clz(differs));
    };
    bool plain = head == 0 || StorePlainLanes(stored, values, firstLanes(head), noValuePlain, differs);
    if (plain && head > 0) note(0);
    int done = plain ? head : 0;
    while (plain && done + kLanes <= count &&
           (plain = StorePlainLanes(stored + done, values + done, 0xFF, noValuePlain, differs))) {
        note(done);
        done += kLanes;
    }
    const int left = count - done;
    if (plain && left > 0 && StorePlainLanes(stored + done, values + done, firstLanes(left), noValuePlain, differs)) {
        note(done);
        done = count;
    }
    return done;
}

/// The common bulk case of StoreValue (interval values in the catalog unit into places that
/// exist) in one pass: chunk by chunk, the values are checked and, when all are finite (and
/// not the no value, unless noValuePlain: an attribute that takes it), stored while they are
/// at hand. It stops before the first chunk holding another value, which the caller stores
/// one by one. Returns the count of values stored; changed tells whether any of them changed.
int StorePlainValues(double* stored, const double* values, int count, bool noValuePlain, bool& changed,
                     FloatStoreSpan* span = nullptr) {
    return FloatStorePlainValues(0, stored, values, count, noValuePlain, changed, span);
}

}  // namespace

int FloatStoreLanes(int lanes) {
    static const int widest = __builtin_cpu_supports("avx512f") ? 8 : __builtin_cpu_supports("avx2") ? 4 : 1;
    return lanes == 1 || (lanes == 4 && widest >= 4) ? lanes : widest;
}

int FloatStorePlainValues(int lanes, double* stored, const double* values, int count, bool noValuePlain,
                          bool& changed, FloatStoreSpan* span) {
    FloatStoreSpan where;
    int done = 0;
    switch (FloatStoreLanes(lanes)) {
        case 8:
            done = StorePlainValuesAvx512(stored, values, count, noValuePlain, where);
            break;
        case 4:
            done = noValuePlain ? StorePlainValuesAvx2<true>(stored, values, count, where)
                                : StorePlainValuesAvx2<false>(stored, values, count, where);
            break;
        default:
            done = StorePlainValuesScalar(stored, values, count, noValuePlain, where);
    }
    changed = where.Any();
    if (span && changed) span->Add(where.first, where.end);
    return done;
}

CNum::CNum(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CAttr(core, name, owner, dim0, dim1) {}

CNum::~CNum() {
    CoreNotify(NOTIFY_ATTR_DESTROYED, this);
}

void CNum::BuildContextMenu(CMenu& menu, const CVisualPref* pref) {
    CAttr::BuildContextMenu(menu, pref);
    std::string title = AppTitle(m_name, TITLE_GET | TITLE_WHOLE_TEXT);
    StrSplitAtFirst(title, '\n');
    auto variants = std::make_unique<CMenu>();
    int current = GetVariant(-1);
    for (int k = 1; k <= kVariantLines && !title.empty(); ++k) {
        std::string line = StrSplitAtFirst(title, '\n');
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        unsigned id = static_cast<unsigned>(kVariantInterval + k - 1);
        variants->AppendItem(id, line, static_cast<int>(id) == current ? MF_CHECKED : 0);
    }
    if (variants->GetCount() > 1) menu.AppendPopup(std::move(variants), MenuTitle(CMD_SHOW_AS, pref, this), 0);
}

std::string CNum::GetValuesText() {
    int count = GetCount();
    if (count == 1) return GetValueText(0);
    std::string text;
    text.reserve(1024);
    for (int i = 0; i < count; ++i) {
        text += i % 10 == 0 ? "\r\n" : " ";
        text += GetValueText(i);
    }
    return text;
}

void CNum::WriteUnitAndVariant(CFile& file, bool saveValues) {
    if (!saveValues) return;
    std::string unit = GetCatalogUnit();
    if (!unit.empty()) WriteFileElement(file, "Unit", unit.c_str());
    if (GetCount() <= 1) return;
    int variant = GetVariant(-1);
    if (variant == kVariantInterval) WriteFileElement(file, "Var", "interval");
    if (variant == kVariantCumulative) WriteFileElement(file, "Var", "cumulative");
}

int CNum::SetAllNum(int n) {
    int result = 0;
    for (int i = 0, count = GetCount(); i < count; ++i) result |= SetFloat(n, i, 0, kVariantInterval, "");
    return result;
}

CFloat::CFloat(COrvixCore* core, const std::string& name, CSubObj* owner, const char* dim0, const char* dim1)
    : CNum(core, name, owner, dim0, dim1) {}

void CFloat::ResetRemembered() {
    RememberedOutOfRange().clear();
    RememberedHiddenDigits() = HiddenDigits();
}

void CFloat::BuildContextMenu(CMenu& menu, const CVisualPref* pref) {
    CNum::BuildContextMenu(menu, pref);
    if (IsIntegralListing()) {
        menu.AppendItem(CMD_VISIBLE_DIGITS, TitleOf("STR_INTEGER"), MF_GRAYED);
    } else {
        auto digits = std::make_unique<CMenu>();
        // Grids that show the parameter offer "Show as integer".
        NotifyVisual grid;
        grid.attr = this;
        grid.view = const_cast<CVisualPref*>(pref);
        if (pref && CoreNotify(NOTIFY_VISUAL_PREF_GRID, &grid) == 1) {
            MenuItem(CMD_SHOW_AS_INTEGER, *digits, pref, this);
            digits->AppendSeparator();
        }
        for (unsigned id = CMD_SIGNIFICANT_DIGITS_1; id < CMD_SIGNIFICANT_DIGITS_1 + 5; ++id)
            MenuItem(id, *digits, pref, this);
        digits->AppendSeparator();
        MenuItem(CMD_ALL_DIGITS, *digits, pref, this);
        digits->AppendSeparator();
        for (unsigned id = CMD_FIXED_DECIMALS_1; id < CMD_FIXED_DECIMALS_1 + 4; ++id) MenuItem(id, *digits, pref, this);
        menu.AppendPopup(std::move(digits), MenuTitle(CMD_VISIBLE_DIGITS, pref, this), 0);
    }
    MenuItem(CMD_GRAPH, menu, pref, this);
    MenuItem(CMD_STATISTICS, menu, pref, this);
}

unsigned CFloat::MenuFlags(unsigned id, const CVisualPref* pref, CAttr* attr) {
    int digits = 0;
    if (DigitsOfCommand(id, digits)) return GetDisplayDigits() == digits ? MF_CHECKED : 0;
    switch (id) {
    case CMD_SHOW_AS_INTEGER: return ShowsAsInteger() ? MF_CHECKED : 0;
    case CMD_GRAPH:
    case CMD_STATISTICS: return GetCount() < 2 ? kMenuNotOffered : 0;
    case CMD_USER_ENTRY:
        if (!CanUserEdit()) return kMenuNotOffered;
        return m_fnName.empty() ? MF_CHECKED : 0;
    case CMD_CALCULATE_FROM: {
        int allowed = m_listing ? m_listing->FnNames().GetSize() : 0;
        return allowed > 0 && (CanUserChangeFn(false) || !m_fnName.empty()) ? MF_POPUP : kMenuNotOffered;
    }
    default: return CNum::MenuFlags(id, pref, attr);
    }
}

void CFloat::CopyFrom(CAttr* other, bool keepBound) {
    if (!other) return;
    CAttr::CopyFrom(other, keepBound);
    if (GetCount() != GetSize()) OnSizeChanged(0);
    if (CFloat* source = dynamic_cast<CFloat*>(other); source && source != this) m_values = source->m_values;
}

double CFloat::SumBefore(int index) const {
    const double* values = m_values.GetData();
    int end = std::min(index, m_values.GetSize());
    double sum = 0.0;
    for (int j = 0; j < end; ++j)
        if (values[j] != kNoValueFloat) sum += values[j];
    return sum;
}

int CFloat::GetIntAt(int col, int row) {
    const double value = std::trunc(GetFloat(col, row, kVariantInterval, nullptr));
    if (value == kNoValueFloat || !(value >= INT_MIN && value <= INT_MAX)) return kNoValueInt;
    return static_cast<int>(value);
}

double CFloat::GetFloatAt(int flatIndex, int variant, const char* unit) {
    if (flatIndex != -1 && (flatIndex < 0 || flatIndex >= GetCount())) return kNoValueFloat;
    if (m_refact) return m_refact->GetFloatAt(flatIndex, variant, unit);
    double value = 0.0;
    switch (GetVariant(variant)) {
    case kVariantInterval:
        if (flatIndex >= 0) value = m_values[flatIndex];
        break;
    case kVariantCumulative:
        for (int j = 0; j <= flatIndex; ++j) {
            if (m_values[j] == kNoValueFloat) return kNoValueFloat;
            value += m_values[j];
        }
        break;
    default:
        return kNoValueFloat;
    }
    if (value == kNoValueFloat || !unit || !*unit || std::strcmp(unit, "#U_CATALOG") == 0) return value;
    return UnitConvertValue(value, GetCatalogUnit().c_str(), ResolveUnit(unit).c_str());
}

std::string CFloat::GetStr(int index) {
    if (index < 0 || index >= GetCount()) return "NaN";
    double value = GetFloatAt(index, -1, "#U_TEMPLATE");
    return value == kNoValueFloat ? "NaN" : FloatToText(0, 15, value);
}

std::string CFloat::GetValueText(int index) {
    if (index < 0 || index >= GetCount() || m_values[index] < kStoredNoValueBelow) return "NaN";
    double value = m_values[index];
    if (GetVariant(-1) == kVariantCumulative) value = CumulativeAt(value, index);
    return FloatNumberText(value, "%.15g");
}

std::string CFloat::GetText(int index, int variant, const char* unit) {
    if (index < 0 || index >= GetCount()) return {};
    double value = GetFloatAt(index, variant, unit);
    return value == kNoValueFloat ? std::string() : FloatToText(0, 15, value);
}

void CFloat::InsertValue(int index, int) {
    int count = GetCount();
    if (index < 0 || index > count || count == 0) return;
    double copy = m_values[index < 1 ? 0 : index - 1];
    m_values.InsertAt(index, copy);
}

void CFloat::RemoveValue(int index, int) {
    if (index >= 0 && index < GetCount() && GetCount() >= 2) m_values.RemoveAt(index);
}

void CFloat::AdjustToSize(bool fill) {
    int old = GetCount();
    int size = GetSize();
    double last = old > 0 ? m_values[old - 1] : 0.0;
    m_values.SetSize(size);
    if (!fill || m_fn || size <= old) return;
    for (int i = old; i < size; ++i) m_values[i] = last;
}

double CFloat::CumulativeAt(double value, int index) {
    if (value == kNoValueFloat || index < 0 || index >= GetCount()) return kNoValueFloat;
    return SumBefore(index) + value;
}

double CFloat::CumulativeToInterval(double value, int index, const char* unit) {
    if (value == kNoValueFloat || index < 0 || index >= GetCount()) return kNoValueFloat;
    std::string catalog = GetCatalogUnit();
    bool convert = unit && catalog != unit;
    if (convert) value = UnitConvertValue(value, unit, catalog.c_str());
    value -= SumBefore(index);
    return convert ? UnitConvertValue(value, catalog.c_str(), unit) : value;
}

int CFloat::StoreRun(const double* values, int count, int start, int variant, const char* unit, bool& stored,
                     FloatStoreSpan* span) {
    StoreContext context;
    if (unit && *unit) {
        const std::string resolved = ResolveUnit(unit), catalog = GetCatalogUnit();
        context.convert = !resolved.empty() && resolved != catalog;
        if (context.convert) {
            context.toCatalog.emplace(Units(), resolved, catalog);
            context.fromCatalog.emplace(Units(), catalog, resolved);
        }
    }
    context.variant = GetVariant(variant);
    context.refusesNoValue = m_listing && (m_listing->flags & ACF_NO_NAN);
    bool cumulative = context.variant == kVariantCumulative;
    double sum = cumulative ? SumBefore(start) : 0.0;
    double* data = m_values.GetData();
    int size = GetCount();
    int result = 0;
    const bool plainRun =
        count > 1 && context.variant == kVariantInterval && !context.convert && start >= 0 && count <= size - start;
    for (int done = 0; done < count;) {
        if (plainRun) {
            bool changed = false;
            FloatStoreSpan where;
            const int plain =
                StorePlainValues(data + start + done, values + done, count - done, !context.refusesNoValue, changed, &where);
            if (changed) {
                result |= 1;
                if (span) span->Add(done + where.first, done + where.end);
            }
            done += plain;
            stored = stored || changed;
        }
        // One by one: everything off the plain run, else the chunk that stopped it.
        const int end = plainRun ? std::min(count, done + kPlainChunk) : count;
        for (int i = done; i < end; ++i) {
            if (!std::isfinite(values[i])) throw CE2Exception(E2_NOT_FINITE, "CFloat::SetFloat: the value is not finite");
            int index = start + i;
            if (index < 0 || index >= size) {
                result |= -1;
                continue;
            }
            int one = StoreValue(data[index], values[i], context, sum);
            stored = stored || one == 1;
            if (one == 1 && span) span->Add(i, i + 1);
            result |= one;
            if (cumulative && data[index] != kNoValueFloat) sum += data[index];
        }
        done = end;
    }
    return result;
}

int CFloat::StoreOne(double value, int col, int row, int variant, const char* unit) {
    if (m_refact) {
        if (!std::isfinite(value)) throw CE2Exception(E2_NOT_FINITE, "CFloat::SetFloat: the value is not finite");
        m_refact->SetFloat(col, row, variant, unit, value);
        return 0;
    }
    int index = FlatIndex(col, row);
    // The common store, a plain interval value in the catalog unit into a place that exists,
    // without the run's context.
    if ((!unit || !*unit) && index >= 0 && index < m_values.GetSize() && IsPlainValue(value) &&
        GetVariant(variant) == kVariantInterval)
        return StorePlainAt(index, value);
    bool stored = false;
    int result = StoreRun(&value, 1, index, variant, unit, stored);
    if (stored) GetVariant(variant) == kVariantInterval && index >= 0 ? ValueChangedIn(index, index + 1) : ValueChanged();
    return result;
}

int CFloat::SetFloats(const double* values, int count, int row, int variant, const char* unit, int firstCol) {
    if (m_refact) {
        for (int i = 0; i < count; ++i) SetFloat(values[i], firstCol + i, row, variant, unit);
        return 0;
    }
    bool stored = false;
    int result = 0;
    const int start = FlatIndex(firstCol, row);
    // Interval values change only where they changed.
    const bool inRange = GetVariant(variant) == kVariantInterval && start >= 0;
    FloatStoreSpan span;
    auto tell = [&] { inRange && span.Any() ? TellBulkChange(start + span.first, start + span.end) : TellBulkChange(); };
    try {
        result = StoreRun(values, count, start, variant, unit, stored, &span);
    } catch (...) {
        if (stored) tell();
        throw;
    }
    if (stored) tell();
    return result;
}

CFloatRowWriter::CFloatRowWriter(CFloat& attr, int row) : m_attr(attr), m_rowIndex(row) {
    if (attr.m_refact) return;
    const int count = attr.GetCount();
    const int start = attr.FlatIndex(0, row);
    int columns = attr.Dims().GetSize(0);
    if (columns <= 0) columns = count;
    if (start < 0 || start >= count) return;
    m_row = attr.m_values.GetData() + start;
    m_size = std::min(columns, count - start);
}

CFloatRowWriter::~CFloatRowWriter() {
    try {
        Done();
    } catch (...) {
    }
}

int CFloatRowWriter::SetSpecial(int col, double value) {
    if (!m_row) return m_attr.SetFloat(value, col, m_rowIndex, kVariantInterval, "");
    if (!std::isfinite(value)) throw CE2Exception(E2_NOT_FINITE, "CFloat::SetFloat: the value is not finite");
    if (col < 0 || col >= m_size) return -1;
    return m_attr.StoreRun(&value, 1, static_cast<int>(m_row - m_attr.m_values.GetData()) + col, kVariantInterval, "",
                           m_stored);
}

int CFloatRowWriter::Set(int firstCol, const double* values, int count) {
    int result = 0;
    int done = 0;
    if (m_row && firstCol >= 0 && firstCol < m_size) {
        done = std::min(count, m_size - firstCol);
        // The plain values in one pass; from the first other one on, as the store takes them.
        bool changed = false;
        const bool noValuePlain = !(m_attr.GetListing() && (m_attr.GetListing()->flags & ACF_NO_NAN));
        const int plain = StorePlainValues(m_row + firstCol, values, done, noValuePlain, changed);
        m_stored = m_stored || changed;
        result = changed ? 1 : 0;
        if (plain < done) {
            const int start = static_cast<int>(m_row - m_attr.m_values.GetData()) + firstCol + plain;
            result |= m_attr.StoreRun(values + plain, done - plain, start, kVariantInterval, "", m_stored);
        }
    }
    for (int i = done; i < count; ++i) result |= Set(firstCol + i, values[i]);
    return result;
}

void CFloatRowWriter::Done() {
    if (!m_stored) return;
    m_stored = false;
    if (!m_row) return m_attr.TellBulkChange();
    const int start = static_cast<int>(m_row - m_attr.m_values.GetData());
    m_attr.TellBulkChange(start, start + m_size);
}

double CFloat::GetSum(CAttr* attribute, const char* unit) {
    auto* floats = dynamic_cast<CFloat*>(attribute);
    if (!floats) return 0.0;
    double sum = FloatArraySum(floats->m_values);
    if (!unit || !*unit) return sum;
    return UnitConvertValue(sum, floats->GetCatalogUnit().c_str(), floats->ResolveUnit(unit).c_str());
}

double CFloat::SumRangeInFt3(CAttr* attribute, int from, int to) {
    auto* floats = dynamic_cast<CFloat*>(attribute);
    if (!floats) return 0.0;
    int last = floats->GetCount() - 1;
    if (to < 0 || to > last) to = last;
    double sum = 0.0;
    for (int i = std::max(from, 0); i <= to; ++i)
        if (floats->m_values[i] != kNoValueFloat) sum += floats->m_values[i];
    return UnitConvertValue(sum, floats->GetCatalogUnit().c_str(), "U_FT3");
}

int CFloat::StoreEvery(double value, bool& stored) {
    constexpr int kChunk = 256;
    double chunk[kChunk];
    std::fill_n(chunk, kChunk, value);
    int result = 0;
    for (int start = 0, count = GetCount(); start < count; start += kChunk)
        result |= StoreRun(chunk, std::min(kChunk, count - start), start, kVariantInterval, nullptr, stored);
    return result;
}

int CFloat::SetEvery(double value, const char* unit) {
    if (m_refact) return CAttr::SetAllFloat(this, value, unit);
    // The value in the catalog unit once, then runs of it without a unit.
    if (unit && *unit && std::isfinite(value)) {
        const std::string resolved = ResolveUnit(unit), catalog = GetCatalogUnit();
        if (!resolved.empty() && resolved != catalog) value = CUnitConversion(Units(), resolved, catalog).Apply(value);
    }
    // A plain interval fill leaves what a second one would find: every value stored as it.
    const bool plainFill = IsPlainValue(value) && GetVariant(kVariantInterval) == kVariantInterval;
    const uint64_t bits = std::bit_cast<uint64_t>(value);
    if (plainFill && m_filledVersion == ValueVersion() && m_filledBits == bits) return 0;
    m_filledVersion.reset();
    bool stored = false;
    int result = 0;
    try {
        result = StoreEvery(value, stored);
    } catch (...) {
        if (stored) TellBulkChange();
        throw;
    }
    if (stored) TellBulkChange();
    if (plainFill && result >= 0) {
        m_filledVersion = ValueVersion();
        m_filledBits = bits;
    }
    return result;
}

double CFloat::DefaultValue() const {
    const std::string text = m_listing ? m_listing->GetDefaultText() : std::string();
    if (text.empty()) return 0.0;
    double value = kNoValueFloat;
    if (text != "NaN" && !ParseNumberText(text, value))
        AppLogError("Default of attr '" + m_name + "' is no number: '" + text + "'.\n");
    return value;
}

void CFloat::SetToDefault(int index, int row) {
    const double value = DefaultValue();
    if (index != -1 || m_refact) {
        const DefaultDepthScope depth(*this);
        if (index == -1)
            CAttr::SetAllFloat(this, value, "");
        else
            SetFloat(value, index, row, kVariantInterval, "");
        m_custom = 0;
        return;
    }
    bool stored = false;
    const DefaultDepthScope depth(*this);
    try {
        StoreEvery(value, stored);
    } catch (...) {
        if (stored) ValueChanged();
        throw;
    }
    if (stored) ValueChanged();
    m_custom = 0;
}

int CFloat::StoreStr(const char* text, int index) { return SetStr(text, index, 0, kVariantInterval, ""); }

int CFloat::SetStr(const char* text, int col, int row, int variant, const char* unit) {
    double value = kNoValueFloat;
    if (text && std::strcmp(text, "NaN") != 0 && !ParseNumberText(text, value)) return -1;
    return SetFloat(value, col, row, variant, unit);
}

std::string CFloat::TextToValue(const std::string& text) {
    if (text.empty()) return "NaN";
    double number = 0;
    if (!ParseNumberText(text, number)) return text;  // left for the check to refuse
    std::string value = FloatToText(0, 15, number);
    if (value.starts_with('-') && value.find_first_not_of("0.", 1) == std::string::npos) value.erase(0, 1);
    return value;
}

bool CFloat::ValidateSubstring(const char* text, int) {
    if (!text) return false;
    const char* p = text;
    if (*p == '+' || *p == '-') ++p;
    while (IsDigit(*p)) ++p;
    if (*p == '.' && !IsIntegralListing()) {
        ++p;
        while (IsDigit(*p)) ++p;
    }
    return *p == '\0';
}

std::string CFloat::ValueToText(const std::string& text, int index) {
    if (index < 0 || index >= GetCount() || text == "NaN") return {};
    double value = 0;
    if (!ParseNumberText(text, value)) return text;
    return FloatToText(ShowsAsInteger(), GetDisplayDigits(), value);
}

bool CFloat::IsIntegralListing() const {
    if (!m_listing) return false;
    CListing* listing = IsRemote() ? m_listing->GetTarget() : m_listing;
    return listing && (listing->flags & ACF_INTEGRAL) != 0;
}

void CFloat::Limits(double& minimum, double& maximum) const {
    minimum = maximum = kNoValueFloat;
    if (m_listing) m_listing->Limits(minimum, maximum);
}

bool CFloat::InRange(double catalogValue) const {
    double minimum, maximum;
    Limits(minimum, maximum);
    return (minimum == kNoValueFloat || catalogValue >= minimum) &&
           (maximum == kNoValueFloat || catalogValue <= maximum);
}

bool CFloat::IsValidValue(const char* text, int index, int flags, const char* unit) {
    // The text is checked first, so that the validation function only sees a number it may
    // act on: a text that is refused changes nothing.
    if (!IsValueText(text, index, flags, unit) || !PassesValidation(text, index, flags)) return false;
    if (std::strcmp(text, "NaN") != 0 && (flags & 2) && CoreTemplate() != nullptr)
        CheckHiddenDigits(text, index, flags);
    return true;
}

bool CFloat::IsValueText(const char* text, int index, int flags, const char* unit) {
    if (!CAttr::IsValueText(text, index, flags, unit)) return false;
    if (std::strcmp(text, "NaN") == 0) return (m_listing->flags & ACF_NO_NAN) == 0;
    if (IsIntegralListing() && !StrIsNumber(text)) return false;
    double typed = 0;
    if (!ParseNumberText(text, typed)) return false;
    const std::string from = TypedUnit(unit);
    if (!InRange(UnitConvertValue(typed, from.c_str(), GetCatalogUnit().c_str()))) {
        ReportOutOfRange(text, index, flags);
        return false;
    }
    return true;
}

void CFloat::CheckHiddenDigits(const char* text, int index, int flags) {
    int shown = GetDisplayDigits();
    if (shown <= 0 || shown >= TypedSignificantDigits(text)) return;
    HiddenDigits& remembered = RememberedHiddenDigits();
    bool sameAsLast = remembered.listing == m_listing && remembered.index == index;
    if (!(flags & 4) && !sameAsLast) ShowOnceDialog(nullptr, &remembered.warned, "WRN_ATTR_DIGITS_HIDDEN");
    remembered.listing = m_listing;
    remembered.index = index;
}

void CFloat::ReportOutOfRange(const char* text, int index, int flags) {
    std::string name = m_name.substr(0, kRememberedNameLength);
    std::string& remembered = RememberedOutOfRange();
    if (name == remembered) return;
    std::string catalog = GetCatalogUnit();
    std::string unit = GetTemplateUnit();
    std::string unitTitle = TitleOf(unit);
    double minimum, maximum;
    Limits(minimum, maximum);
    auto shown = [&](double limit) {
        return LimitText(UnitConvertValue(limit, catalog.c_str(), unit.c_str())) + " " + unitTitle;
    };
    std::string message = AppTitle("MB_VALUE_DATA_OUT_OF_RANGE_INFO", TITLE_GET);
    StrReplace(message, "$VALUE$", text);
    StrReplace(message, "$MIN$", shown(minimum));
    StrReplace(message, "$MAX$", shown(maximum));
    if (flags & 4) {
        CSubObj* file = GetFile();
        std::string fileName = file && !file->GetFilename().empty() ? file->GetFilename() : "(unknown)";
        message += "\nAttr: " + m_name + "\nAttr: '" + fileName + "'\nIndex: " + std::to_string(index) + " of " +
                   std::to_string(GetCount());
    }
    AppMessageBox("MB_VALUE_DATA_OUT_OF_RANGE_BAIL", message.c_str(), TitleOf(m_name).c_str(),
                  (flags & 4) ? MSG_SILENT : 0, 0);
    remembered = name;
}

void CFloat::ReportInvalidValue(const char* text) {
    if (!text) {
        CAttr::ReportInvalidValue(text);
        return;
    }
    if (IsIntegralListing() && !StrIsNumber(text)) {
        AppMessageBox("MB_INVALID_FORMAT_INT", nullptr, nullptr, 0, MB_ICONSTOP);
        return;
    }
    double typed = 0;
    if (!ParseNumberText(text, typed)) {
        CAttr::ReportInvalidValue(text);
        return;
    }
    std::string catalog = GetCatalogUnit();
    std::string unit = GetTemplateUnit();
    double minimum, maximum;
    Limits(minimum, maximum);
    double value = UnitConvertValue(typed, unit.c_str(), catalog.c_str());
    if (InRange(value)) return;
    auto shown = [&](double limit) {
        return std::string(FloatToText(ShowsAsInteger(), GetDisplayDigits(),
                                       UnitConvertValue(limit, catalog.c_str(), unit.c_str())));
    };
    std::string message = AppTitle("ERR_ATTR_INVALID_VALUE", TITLE_GET);
    StrReplace(message, "%s", TitleOf(m_name));
    std::string range = AppTitle("STR_ATTR_INVALID_RANGE", TITLE_GET);
    StrReplace(range, "@min", shown(minimum));
    StrReplace(range, "@max", shown(maximum));
    message += "\n" + range;
    if (!unit.empty() && unit != "U_NONE") message += " (" + TitleOf(unit) + ")";
    AppMessageBox(message.c_str(), nullptr, nullptr, 0, MB_ICONSTOP);
}

void CFloat::ReadXmlData(const CXmlNode* element) {
    const CXmlNode* data = DataElement(element);
    const int n = DataItemsToRead(this, data);
    if (n < 0) return;
    int variant = XML_GetChildInt(element, "Var");
    if (variant == 0) variant = kVariantInterval;
    m_values.SetSize(n);
    const char* unitText = XML_GetChildTextByName(element, "Unit");
    const std::string fileUnit = unitText ? unitText : "";
    const std::string catalog = GetCatalogUnit();
    const bool convert = m_listing && !fileUnit.empty() && fileUnit != catalog;
    const CUnitConversion toCatalog(Units(), convert ? fileUnit : catalog, catalog);
    if (n == 0) {
        SetCurrent(0);
        return;
    }
    // One walk over the items; a cumulative list subtracts the running sum of the interval
    // values read before, in the catalog unit.
    StoredTextFaults faults;
    double sumBefore = 0;
    const CXmlNode* item = data->FirstChild();
    for (int i = 0; i < n; ++i, item = item ? item->NextSibling() : nullptr) {
        double value = toCatalog.Apply(faults.Read(XML_NodeText(item)));
        if (value != kNoValueFloat) {
            if (variant == kVariantCumulative) value -= sumBefore;
            if (!InRange(value)) faults.Outside(value);
            sumBefore += value;
        }
        m_values[i] = value;
    }
    faults.Tell(m_name, n);
    m_custom = 1;
    SetCurrent(1);
}

void CFloat::AfterXmlRead(const CXmlNode* element) {
    if (!m_listing || !XML_CountChildren(element, "Data") || XML_CountChildren(element, "Dims")) return;
    std::string dim0 = m_listing->Dim(0);
    std::string dim1 = m_listing->Dim(1);
    if (dim0.empty() || dim1.empty()) return;
    m_dims.SetText(0, dim0);
    m_dims.SetText(1, dim1);
    m_dims.root[0] = m_dims.root[1] = nullptr;
    if (StrIsNumber(dim0.c_str()) && TextToInt(dim0) > 0 && GetCount() > 0) {
        m_dims.SetText(0, std::to_string(GetCount()));
        m_dims.SetText(1, "1");
    }
}
