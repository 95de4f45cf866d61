#!/usr/bin/python3
"""An independent computation of ESTUVANE's printed report.

Given the bytes of one station file, this module reads the harmonic constants the
way the program does, carries out every reduction of both report pages with the
same 64-bit arithmetic in the same order, and renders the lines that the printer
channel receives: page one (24 lines), page two (17 lines) and the form-feed line,
each ending in CR LF.

It shares no code with the program and uses plain Python only: Python floats are
IEEE doubles and math.sin, cos, atan and exp are the C library's, so every value must
agree with the program's to the last bit.

Failure convention: a step that fails (a non-zero number divided by zero gives
error 11; zero divided by zero, or a result at any operation that is not finite,
gives error 6) has no effect -- its target keeps the value it had -- and the next
step runs. Every station starts from zeroed constants, header and results.

Usage: model.py STATION_FILE [--date YYYY/MM/DD] [--errors]
writes the printer bytes to standard output; --errors lists the error numbers of
the failed steps on standard error, in the order in which they happened.
"""

import math
import re
import struct
import sys
import time
from decimal import Decimal, ROUND_HALF_UP, localcontext


def single(x):
    """The 32-bit float nearest to x, widened back to 64 bits."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


# ---------------------------------------------------------------------------
# Checked arithmetic. Every operation of a reduction goes through these, so a
# step fails at its first operation that divides by zero or leaves the finite
# range, exactly where the program's step fails, and an overflow cannot be
# hidden by a later operation (x / inf = 0, atan(inf)).

class StepFailed(Exception):
    def __init__(self, code):
        super().__init__(code)
        self.code = code


_isfinite = math.isfinite


def add(a, b):
    r = a + b
    if not _isfinite(r):
        raise StepFailed(6)
    return r


def sub(a, b):
    r = a - b
    if not _isfinite(r):
        raise StepFailed(6)
    return r


def mul(a, b):
    r = a * b
    if not _isfinite(r):
        raise StepFailed(6)
    return r


def div(a, b):
    if b == 0:
        raise StepFailed(6 if a == 0 else 11)
    r = a / b
    if not _isfinite(r):
        raise StepFailed(6)
    return r


def exp_checked(x):
    try:
        return math.exp(x)
    except OverflowError:
        raise StepFailed(6) from None


def floor_f(x):
    """C's floor on a double: a double, and -0.0 stays -0.0."""
    f = float(math.floor(x))
    if f == 0.0:
        return math.copysign(0.0, x)
    return f


def sign(x):
    return 1 if x > 0 else (-1 if x < 0 else 0)


# ---------------------------------------------------------------------------
# The constituents and the angle functions.

CONSTITUENT_NAMES = [
    b"M2", b"S2", b"N2", b"K1", b"M4", b"O1", b"M6", b"MK3", b"S4", b"MN4",
    b"NU2", b"S6", b"MU2", b"2N2", b"OO1", b"LDA2", b"S1", b"M1", b"J1", b"MM",
    b"SSA", b"SA", b"MSF", b"MF", b"RHO1", b"Q1", b"T2", b"R2", b"2Q1", b"P1",
    b"2SM2", b"M3", b"L2", b"2MK3", b"K2", b"M8", b"MS4",
]
NUMBER = {name: i + 1 for i, name in enumerate(CONSTITUENT_NAMES)}
M2, S2, N2, K1, M4, O1, M6 = 1, 2, 3, 4, 5, 6, 7
S4, S6, MU2, SM2_2, M8, MS4 = 9, 12, 13, 31, 36, 37

DEG = 0.017453292519943295          # pi/180, the double nearest to it
HALF_PI = 1.5707963267948966
TINY_DENOMINATOR = single(2E-35)    # keeps the arctangent's division away from zero


def normalize_degrees(angle):
    """An angle in degrees brought into one turn, [0, 360].

    floor(angle/360) x 360 is exact while the quotient is a modest whole number;
    beyond 1E15 it no longer is, and the exact remainder (fmod) is used instead.
    """
    if abs(angle) > 1E15:
        r = math.fmod(angle, 360.0)
        if r < 0:
            r += 360.0
        if r >= 360.0:
            r = 0.0
        return r
    q = floor_f(angle / 360.0)
    return angle - q * 360.0


def cos_deg(angle):
    return math.cos(angle * DEG)


def sin_deg(angle):
    return math.sin(angle * DEG)


def quadrant_arctangent(y, x):
    """Radians in [-pi/2, 3pi/2): the arctangent of y/x in the quadrant of (x, y)."""
    s = sign(x)
    d = add(x, (1 - s * s) * TINY_DENOMINATOR)
    a = math.atan(div(y, d))
    return add(a, mul(float(s * s * (1 - s)), HALF_PI))


# ---------------------------------------------------------------------------
# Reading the station file.

BLANK, TAB, LF, CR, QUOTE, COMMA, EOF_MARK = 32, 9, 10, 13, 34, 44, 26
LONGEST_ITEM = 32767


class StationReader:
    """The station file as a stream of bytes; the end-of-file mark ends it."""

    def __init__(self, data):
        mark = data.find(bytes([EOF_MARK]))
        self.data = data if mark < 0 else data[:mark]
        self.pos = 0

    def at_end(self):
        return self.pos >= len(self.data)

    def _consume_line_end(self):
        """Takes one line end at the cursor: CR LF, CR alone, or LF alone."""
        d, i = self.data, self.pos
        if i < len(d) and d[i] == CR:
            i += 1
            if i < len(d) and d[i] == LF:
                i += 1
        elif i < len(d) and d[i] == LF:
            i += 1
        self.pos = i

    def _line_end_position(self, start):
        d = self.data
        cr = d.find(b"\r", start)
        lf = d.find(b"\n", start)
        ends = [e for e in (cr, lf) if e >= 0]
        return min(ends) if ends else len(d)

    def _skip_rest_of_line(self):
        self.pos = self._line_end_position(self.pos)
        self._consume_line_end()

    def text_item(self):
        d = self.data
        if self.at_end():
            raise StepFailed(62)
        i = self.pos
        while i < len(d) and d[i] in (BLANK, TAB):
            i += 1
        if i >= len(d):
            self.pos = i
            return b""
        if d[i] == QUOTE:
            close = d.find(b'"', i + 1)
            item = d[i + 1:] if close < 0 else d[i + 1:close]
            if len(item) > LONGEST_ITEM:
                # Reading goes on after the line on which the item ends: its closing
                # quote, or the end of the file.
                self.pos = len(d) if close < 0 else close + 1
                self._skip_rest_of_line()
                raise StepFailed(15)
            if close < 0:
                self.pos = len(d)
            else:
                j = close + 1
                while j < len(d) and d[j] == BLANK:
                    j += 1
                self.pos = j
                if j < len(d) and d[j] == COMMA:
                    self.pos = j + 1
                else:
                    self._consume_line_end()
            return item
        j = i
        while j < len(d) and d[j] not in (COMMA, CR, LF):
            j += 1
        item = d[i:j]
        self.pos = j
        if j < len(d) and d[j] == COMMA:
            self.pos = j + 1
        else:
            self._consume_line_end()
        item = item.rstrip(b" ")
        if len(item) > LONGEST_ITEM:
            if j < len(d) and d[j] == COMMA:
                self._skip_rest_of_line()
            raise StepFailed(15)
        return item

    def whole_line(self):
        if self.at_end():
            raise StepFailed(62)
        end = self._line_end_position(self.pos)
        line = self.data[self.pos:end]
        self.pos = end
        self._consume_line_end()
        if len(line) > LONGEST_ITEM:
            raise StepFailed(15)
        return line


_NUMBER_START = re.compile(rb"([+-]?)([0-9]*)(?:\.([0-9]*))?")
_EXPONENT = re.compile(rb"[EeDd]([+-]?)([0-9]*)")


def read_field_number(text):
    """A run of characters read as a number; blanks, tabs, CR and LF don't count."""
    t = bytes(c for c in text if c not in (BLANK, TAB, LF, CR))
    m = _NUMBER_START.match(t)
    sign_part, whole, fraction = m.group(1), m.group(2), m.group(3) or b""
    if not whole and not fraction:
        return 0.0
    exponent = 0
    e = _EXPONENT.match(t, m.end())
    if e and e.group(2):
        exponent = int(e.group(1) + e.group(2))
    literal = (sign_part + (whole or b"0") + b"." + (fraction or b"0")).decode()
    value = float(literal + "e" + str(exponent))   # correctly rounded
    if math.isinf(value):
        raise StepFailed(6)
    return value


class Station:
    """Everything one station run holds: header, constants, results, errors."""

    def __init__(self):
        self.header_line1 = b""
        self.header_line3 = b""
        self.time_zone = 0.0
        self.unit_label = "FEET"
        self.amplitude = [0.0] * 38     # indexed by constituent number 1..37
        self.epoch = [0.0] * 38
        self.r = {}
        self.errors = []

    def attempt(self, thunk):
        """Runs one step; on failure records its number and returns None."""
        try:
            return (thunk(),)
        except StepFailed as failure:
            self.errors.append(failure.code)
            return None

    def store(self, key, thunk):
        result = self.attempt(thunk)
        if result is not None:
            self.r[key] = result[0]

    def get(self, key):
        return self.r.get(key, 0.0)


def read_station(st, data):
    rd = StationReader(data)

    got = st.attempt(rd.text_item)
    if got:
        st.header_line1 = got[0]
    st.attempt(rd.text_item)
    got = st.attempt(rd.text_item)
    if got:
        st.header_line3 = got[0]

    line = b""
    got = st.attempt(rd.whole_line)
    if got:
        line = got[0]
    units_word = b""
    blank = line.find(b" ")
    if blank < 0:
        st.errors.append(5)
    else:
        units_word = line[:blank]
    got = st.attempt(lambda: read_field_number(line[19:25]))
    if got:
        st.time_zone = got[0]
    got = st.attempt(rd.whole_line)
    if got:
        line = got[0]

    while not rd.at_end():
        got = st.attempt(rd.whole_line)
        if got:
            line = got[0]
        name = b""
        blank = line.find(b" ")
        if blank < 0:
            st.errors.append(5)
        else:
            name = line[:blank]
        amplitude = 0.0
        epoch = 0.0
        got = st.attempt(lambda: read_field_number(line[9:16]))
        if got:
            amplitude = got[0]
        got = st.attempt(lambda: read_field_number(line[17:23]))
        if got:
            epoch = got[0]
        number = NUMBER.get(name)
        if number is not None:
            st.amplitude[number] = amplitude
            st.epoch[number] = epoch

    st.unit_label = "METERS" if units_word == b"METRIC" else "FEET"


# ---------------------------------------------------------------------------
# Page one: ages and tide type.

AGE_PHASE = single(0.984)       # hours per degree of S2 - M2 epoch difference
AGE_PARALLAX = single(1.836)    # hours per degree of M2 - N2
AGE_DIURNAL = single(0.911)     # hours per degree of K1 - O1


def tide_type_text(ratio):
    if ratio < 2:
        return "TIDES SEMIDIURNAL"
    if ratio < 4:
        return "TIDES MIXED"
    return "TIDES DIURNAL - FOLLOWING VALUES QUESTIONABLE"


def ages(st):
    k = st.epoch
    st.store("phaseAge", lambda: sub(mul(AGE_PHASE, normalize_degrees(
        add(sub(k[S2], k[M2]), 180.0))), 177.12000489234924))
    st.store("parallaxAge", lambda: sub(mul(AGE_PARALLAX, normalize_degrees(
        add(sub(k[M2], k[N2]), 180.0))), 330.47999382019043))
    st.store("diurnalAge", lambda: sub(mul(AGE_DIURNAL, normalize_degrees(
        add(sub(k[K1], k[O1]), 180.0))), 163.98000240325928))


def ratios_and_type(st):
    H, k = st.amplitude, st.epoch
    st.store("phaseM4", lambda: normalize_degrees(sub(mul(2.0, k[M2]), k[M4])))
    st.store("phaseM6", lambda: normalize_degrees(sub(mul(3.0, k[M2]), k[M6])))
    st.store("ratioM4", lambda: div(H[M4], H[M2]))
    st.store("ratioM6", lambda: div(H[M6], H[M2]))
    st.store("ratioS2", lambda: div(H[S2], H[M2]))
    st.store("sumK1O1", lambda: add(H[K1], H[O1]))
    st.store("typeRatio", lambda: div(st.get("sumK1O1"), H[M2]))
    st.r["ratioO1K1"] = 0.0
    if H[K1] > 0:
        st.store("ratioO1K1", lambda: div(H[O1], H[K1]))
    if st.get("ratioO1K1") > 1:
        st.store("ratioO1K1", lambda: div(1.0, st.get("ratioO1K1")))
    st.store("ratioN2", lambda: div(H[N2], H[M2]))


# ---------------------------------------------------------------------------
# Page one: the overtide extremum solver and the Greenwich intervals.

SOLVER_STOP = single(0.001)     # degrees of M2 phase
SOLVER_DAMPING = single(0.6)
HOURS_PER_M2_DEGREE = single(0.0345)


def compound_extremum_phase(p, q, r, s):
    """M2 phase (degrees) of the stationary point of M2 plus one overtide."""
    pq = float(p * q)
    pqq = float(p * q * q)
    qf = float(q)

    def slope(x):
        return sub(sin_deg(x), mul(mul(pq, r), sin_deg(sub(s, mul(qf, x)))))

    def rate(x):
        return mul(add(cos_deg(x), mul(mul(pqq, r), cos_deg(sub(s, mul(qf, x))))), DEG)

    step = 10.0
    x = -90.0
    dd = 0.0
    d_prev = slope(x)
    x = x + step
    d_new = slope(x)
    while sign(d_prev) == sign(d_new):
        if x >= 260.0:
            raise StepFailed(6)     # no sign change over a whole turn
        d_prev = d_new
        x = x + step
        d_new = slope(x)
        dd = rate(x)
    if d_new == 0:
        step = 0.0
    while abs(step) > SOLVER_STOP:
        prev = step
        if dd == 0:
            step = mul(mul(float(sign(div(d_prev, d_new))), abs(prev)), SOLVER_DAMPING)
        else:
            step = div(-d_new, dd)
        if abs(step) > mul(abs(prev), SOLVER_DAMPING):
            step = mul(mul(float(sign(step)), abs(prev)), SOLVER_DAMPING)
        x = add(x, step)
        d_new = slope(x)
        dd = rate(x)
    return x


def greenwich_intervals(st):
    k = st.epoch
    g = st.get
    st.store("highWaterPhaseM4", lambda: compound_extremum_phase(
        1, 2, g("ratioM4"), g("phaseM4")))
    st.store("lowWaterPhaseM4", lambda: compound_extremum_phase(
        -1, 2, g("ratioM4"), g("phaseM4")))
    st.store("highWaterCorrectionM6", lambda: compound_extremum_phase(
        1, 3, g("ratioM6"),
        normalize_degrees(sub(g("phaseM6"), mul(3.0, g("highWaterPhaseM4"))))))
    st.store("highWaterPhase", lambda: normalize_degrees(
        add(g("highWaterPhaseM4"), g("highWaterCorrectionM6"))))
    st.store("greenwichHighInterval", lambda: mul(
        HOURS_PER_M2_DEGREE, normalize_degrees(sub(k[M2], g("highWaterPhase")))))
    st.store("lowWaterCorrectionM6", lambda: compound_extremum_phase(
        1, 3, g("ratioM6"),
        normalize_degrees(sub(g("phaseM6"), mul(3.0, g("lowWaterPhaseM4"))))))
    st.store("lowWaterPhase", lambda: normalize_degrees(
        add(g("lowWaterPhaseM4"), g("lowWaterCorrectionM6"))))
    st.store("greenwichLowInterval", lambda: mul(
        HOURS_PER_M2_DEGREE,
        normalize_degrees(sub(sub(k[M2], g("lowWaterPhase")), 180.0))))


# ---------------------------------------------------------------------------
# Page one: ranges, mean high and low water.

S2_ALLOWANCE = single(0.2885)
BASE_ALLOWANCE = single(0.01)
DIURNAL_ALLOWANCE = single(0.036)
RANGE_SCALE = single(1.02)
SPRING_NEAP_BASE = single(1.96)
SPRING_NEAP_DIURNAL = single(0.08)
S2_RANGE_ALLOWANCE = single(0.536)
O1K1_SCALE = single(0.24)
DIURNAL_MEAN_WATER = single(-0.031)


def reduce_half_turns(angle):
    """k(M2) - k(K1) - k(O1) with whole multiples of 720 taken off while its
    magnitude exceeds 720: the repeated subtraction in closed form, so that a
    huge angle cannot loop for ever (an exact 720 or -720 stays)."""
    if abs(angle) <= 720.0:
        return angle
    r = math.fmod(angle, 720.0)
    if r == 0:
        r = math.copysign(720.0, angle)
    return r


def ranges_and_mean_waters(st):
    H, k, g = st.amplitude, st.epoch, st.get

    def sq(x):
        return mul(x, x)

    X = lambda: g("highWaterPhase")
    Y = lambda: g("lowWaterPhase")
    st.store("highWaterHeight", lambda: mul(H[M2], cos_deg(X())))
    st.store("highWaterHeight", lambda: add(mul(add(mul(sq(g("ratioS2")), S2_ALLOWANCE),
                                                     BASE_ALLOWANCE), H[M2]),
                                            g("highWaterHeight")))
    st.store("highWaterHeight", lambda: add(mul(mul(sq(g("typeRatio")), H[M2]),
                                                DIURNAL_ALLOWANCE), g("highWaterHeight")))
    st.store("highWaterHeight", lambda: add(mul(H[M4], cos_deg(sub(g("phaseM4"),
                                                                   mul(2.0, X())))),
                                            g("highWaterHeight")))
    st.store("highWaterHeight", lambda: add(mul(H[M6], cos_deg(sub(g("phaseM6"),
                                                                   mul(3.0, X())))),
                                            g("highWaterHeight")))
    st.store("lowWaterHeight", lambda: mul(-H[M2], cos_deg(Y())))
    st.store("lowWaterHeight", lambda: sub(g("lowWaterHeight"),
                                           mul(add(mul(sq(g("ratioS2")), S2_ALLOWANCE),
                                                   BASE_ALLOWANCE), H[M2])))
    st.store("lowWaterHeight", lambda: sub(g("lowWaterHeight"),
                                           mul(mul(sq(g("typeRatio")), H[M2]),
                                               DIURNAL_ALLOWANCE)))
    st.store("lowWaterHeight", lambda: add(mul(H[M4], cos_deg(sub(g("phaseM4"),
                                                                  mul(2.0, Y())))),
                                           g("lowWaterHeight")))
    st.store("lowWaterHeight", lambda: sub(g("lowWaterHeight"),
                                           mul(H[M6], cos_deg(sub(g("phaseM6"),
                                                                  mul(3.0, Y()))))))
    st.store("meanRange", lambda: mul(sub(g("highWaterHeight"), g("lowWaterHeight")),
                                      RANGE_SCALE))
    st.store("springNeapTerm", lambda: mul(
        add(mul(H[MU2], cos_deg(normalize_degrees(sub(sub(mul(2.0, k[M2]), k[S2]),
                                                      k[MU2])))), H[S2]),
        sub(SPRING_NEAP_BASE, mul(sq(g("typeRatio")), SPRING_NEAP_DIURNAL))))
    st.store("springRange", lambda: add(sub(g("meanRange"),
                                            mul(mul(S2_RANGE_ALLOWANCE, H[S2]),
                                                g("ratioS2"))),
                                        g("springNeapTerm")))
    st.store("neapRange", lambda: sub(sub(g("meanRange"),
                                          mul(mul(S2_RANGE_ALLOWANCE, H[S2]),
                                              g("ratioS2"))),
                                      g("springNeapTerm")))
    st.store("perigeeRange", lambda: mul(add(1.0, g("ratioN2")), g("meanRange")))
    st.store("apogeeRange", lambda: mul(sub(1.0, mul(0.75, g("ratioN2"))),
                                        g("meanRange")))

    st.store("diurnalPhaseAngle", lambda: reduce_half_turns(sub(sub(k[M2], k[K1]), k[O1])))
    st.store("diurnalPhaseAngle", lambda: mul(2.0, normalize_degrees(
        div(g("diurnalPhaseAngle"), 2.0))))
    st.store("diurnalHalfAngle", lambda: div(g("diurnalPhaseAngle"), 2.0))
    st.store("mtlMinusMwl", lambda: div(add(g("highWaterHeight"), g("lowWaterHeight")), 2.0))
    st.store("diurnalCorrection", lambda: mul(mul(mul(mul(
        sub(1.0, exp_checked(div(-g("ratioO1K1"), O1K1_SCALE))),
        sq(g("typeRatio"))), DIURNAL_MEAN_WATER), H[M2]),
        cos_deg(mul(2.0, g("diurnalHalfAngle")))))
    st.store("meanHighWater", lambda: add(mul(RANGE_SCALE, g("highWaterHeight")),
                                          g("diurnalCorrection")))
    st.store("meanLowWater", lambda: add(mul(RANGE_SCALE, g("lowWaterHeight")),
                                         g("diurnalCorrection")))
    st.store("mtlMinusMwl", lambda: add(g("mtlMinusMwl"), g("diurnalCorrection")))


# ---------------------------------------------------------------------------
# Page one: diurnal inequalities and the low-water datum.

_FACTORS = """
.646 .646 .646 .646 .646 .646 .646 .646 .646 .646
.643 .642 .633 .619 .601 .582 .563 .547 .536 .531
.642 .640 .624 .598 .566 .531 .496 .465 .446 .437
.641 .638 .616 .585 .543 .495 .446 .402 .369 .357
.641 .635 .611 .574 .522 .467 .406 .349 .308 .291
.641 .634 .608 .565 .511 .446 .375 .309 .256 .235
.640 .632 .605 .560 .502 .432 .354 .278 .215 .189
.639 .631 .604 .557 .495 .422 .339 .255 .183 .151
.638 .630 .602 .555 .492 .416 .329 .239 .162 .127
.638 .629 .600 .554 .489 .413 .324 .231 .152 .113
.639 .629 .600 .552 .488 .410 .321 .227 .145 .106
"""
# T[i][j], rows i = 1..11 by amplitude ratio 0.0..1.0, columns j = 1..10 by angle 0..90
FACTOR_TABLE = [[0.0] * 11] + [[0.0] + [float(v) for v in row.split()]
                               for row in _FACTORS.split("\n") if row.strip()]


def diurnal_inequality_factor(theta, rho):
    T = FACTOR_TABLE
    while theta > 180:
        theta = theta - 180
    if theta > 90:
        theta = 180 - theta
    fi = floor_f(add(mul(10.0, rho), 0.5))
    i = 1 if fi < 1 else (9 if fi > 9 else int(fi))
    fj = floor_f(add(div(theta, 10.0), 0.5))
    j = 1 if fj < 1 else (8 if fj > 8 else int(fj))
    p = sub(mul(10.0, rho), float(i - 1))
    q = sub(div(theta, 10.0), float(j - 1))
    ys = []
    for s in (j, j + 1, j + 2):
        a = T[i][s]
        d1 = sub(T[i + 1][s], a)
        d2 = sub(sub(T[i + 2][s], mul(2.0, d1)), a)
        ys.append(add(add(mul(p, d1), a), div(mul(mul(sub(p, 1.0), p), d2), 2.0)))
    y0, y1, y2 = ys
    d1 = sub(y1, y0)
    d2 = sub(sub(y2, mul(2.0, d1)), y0)
    return add(add(mul(q, d1), y0), div(mul(mul(sub(q, 1.0), q), d2), 2.0))


def diurnal_high(st):
    g = st.get
    st.store("highWaterDiurnalAngle", lambda: normalize_degrees(
        sub(g("diurnalHalfAngle"), div(g("highWaterPhase"), 2.0))))
    st.store("mhhwMinusMhw", lambda: mul(diurnal_inequality_factor(
        g("highWaterDiurnalAngle"), g("ratioO1K1")), g("sumK1O1")))


def diurnal_low(st):
    g = st.get
    st.store("lowWaterDiurnalAngle", lambda: normalize_degrees(
        add(sub(g("diurnalHalfAngle"), div(g("lowWaterPhase"), 2.0)), 90.0)))
    st.store("mlwMinusMllw", lambda: mul(diurnal_inequality_factor(
        g("lowWaterDiurnalAngle"), g("ratioO1K1")), g("sumK1O1")))
    st.store("mwlMinusMllw", lambda: sub(g("mlwMinusMllw"), g("meanLowWater")))


# ---------------------------------------------------------------------------
# Page two: the tide curve, local intervals and high water full and change.

HALF_M2_SPEED = 14.4920521      # degrees per hour
HALF_S2_SPEED = 15.0
# (constituent, speed in degrees per hour); the arguments are formed below
LUNAR_ROWS = ((M2, 28.9841042), (M4, 57.9682084), (M6, 86.9523126), (M8, 115.9364168))
SOLAR_ROWS = ((S2, 30.0), (S4, 60.0), (S6, 90.0), (MU2, 27.9682084),
              (SM2_2, 31.0158958), (MS4, 28.9841042 + 30))
DEG_SQUARED = DEG * DEG


def curve_arguments(a, b, k, solar):
    args = [sub(mul(2.0, a), k[M2]), sub(mul(4.0, a), k[M4]),
            sub(mul(6.0, a), k[M6]), sub(mul(8.0, a), k[M8])]
    if solar:
        args += [sub(mul(2.0, b), k[S2]), sub(mul(4.0, b), k[S4]),
                 sub(mul(6.0, b), k[S6]),
                 sub(sub(mul(4.0, a), mul(2.0, b)), k[MU2]),
                 add(mul(-2.0, a), sub(mul(4.0, b), k[SM2_2])),
                 add(mul(2.0, a), sub(mul(2.0, b), k[MS4]))]
    return args


def evaluate_tide_curve(st, t, selector):
    """(dh/dt, d2h/dt2) of the semidiurnal tide curve at t hours."""
    H, k = st.amplitude, st.epoch
    a = mul(t, HALF_M2_SPEED)
    b = mul(t, HALF_S2_SPEED)
    solar = selector == 1
    rows = LUNAR_ROWS + SOLAR_ROWS if solar else LUNAR_ROWS
    args = curve_arguments(a, b, k, solar)
    sum1 = None
    for (c, w), arg in zip(rows, args):
        if sum1 is None:
            sum1 = mul(mul(-H[c], w), sin_deg(arg))
        else:
            sum1 = sub(sum1, mul(mul(H[c], w), sin_deg(arg)))
    sum2 = None
    for (c, w), arg in zip(rows, args):
        if sum2 is None:
            sum2 = mul(mul(-H[c], w * w), cos_deg(arg))
        else:
            sum2 = sub(sum2, mul(mul(H[c], w * w), cos_deg(arg)))
    return mul(sum1, DEG), mul(sum2, DEG_SQUARED)


REFINE_PASSES = 100


def refine_high_water(st, t, selector):
    """Newton's method on the slope of the tide curve, at most 100 passes."""
    tolerance = st.get("highWaterTolerance")
    for _ in range(REFINE_PASSES):
        d1, d2 = evaluate_tide_curve(st, t, selector)
        if d2 == 0:
            raise StepFailed(6 if d1 == 0 else 11)
        t = sub(t, div(d1, d2))
        if abs(d1) <= tolerance:
            return t
    raise StepFailed(6)


TOLERANCE_FRACTION = single(0.1)


def page_two_values(st):
    H, k, g = st.amplitude, st.epoch, st.get
    h1 = st.header_line1

    def longitude():
        degrees = read_field_number(h1[51:54])
        minutes = read_field_number(h1[55:59])
        return add(degrees, div(minutes, 60.0))
    st.store("stationLongitude", longitude)
    if h1[60:61] == b"E":
        st.store("stationLongitude", lambda: -g("stationLongitude"))
    def longitude_near_zone_meridian():
        # A real longitude in a real zone (UTC-12 to UTC+14) is taken within half a
        # turn of the zone's meridian, (-180, 180] degrees from it; anything else as read.
        west, zone = g("stationLongitude"), st.time_zone
        if abs(west) <= 180.0 and -14.0 <= zone <= 12.0:
            east_of_meridian_by = zone * 15.0 - west
            if east_of_meridian_by >= 180.0:
                return west + 360.0
            if east_of_meridian_by < -180.0:
                return west - 360.0
        return west
    st.store("ltiModification", lambda: sub(div(longitude_near_zone_meridian(), HALF_M2_SPEED),
                                            st.time_zone))
    st.store("demodifiedHighInterval", lambda: sub(g("greenwichHighInterval"),
                                                   g("ltiModification")))
    st.store("demodifiedLowInterval", lambda: sub(g("greenwichLowInterval"),
                                                  g("ltiModification")))
    st.store("highWaterTolerance", lambda: div(mul(mul(TOLERANCE_FRACTION, H[M2]),
                                                   0.2529340245155585), 60.0))
    st.store("highWaterTime", lambda: refine_high_water(st, g("greenwichHighInterval"), 0))
    st.store("meanLocalInterval", lambda: sub(g("highWaterTime"), g("ltiModification")))
    st.store("fullChangeAngle", lambda: add(sub(k[S2], k[M2]),
                                            mul(0.5079478999999996, g("highWaterTime"))))

    def full_change_shift():
        # y and x are working values of the shift, stored nowhere: when either fails,
        # the shift fails with it, once.
        y = mul(H[S2], sin_deg(g("fullChangeAngle")))
        x = add(mul(H[S2], cos_deg(g("fullChangeAngle"))), H[M2])
        return div(quadrant_arctangent(y, x), DEG)
    st.store("fullChangeShift", full_change_shift)
    st.store("highWaterTime", lambda: add(div(g("fullChangeShift"), HALF_M2_SPEED),
                                          g("highWaterTime")))
    st.store("highWaterTime", lambda: refine_high_water(st, g("highWaterTime"), 1))
    st.store("highWaterFullAndChange", lambda: sub(g("highWaterTime"),
                                                   g("ltiModification")))


# ---------------------------------------------------------------------------
# Rendering: templates and hours-and-minutes.

def _round_significant(value, digits):
    if value == 0:
        return value
    return value.quantize(Decimal(1).scaleb(value.adjusted() - (digits - 1)),
                          rounding=ROUND_HALF_UP)


def format_number(v, places, decimals, plus):
    """A number in a field of P integer places (the sign's included) and D decimals."""
    sign_char = "-" if v < 0 else ("+" if plus else "")
    with localcontext() as ctx:
        ctx.prec = 1000
        ctx.Emax = 10000
        ctx.Emin = -10000
        exact = Decimal(abs(v))
        r16 = _round_significant(exact, 16)
        rounded = r16.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
        whole, _, fraction = format(rounded, "f").partition(".")
        n = len(whole) if rounded >= 1 else 0
        excess = n + (1 if sign_char else 0) - places
        if excess <= 0:
            if n == 0:
                return " " * (-excess - 1) + sign_char + "0." + fraction
            return " " * (-excess) + sign_char + whole + "." + fraction
        if excess <= 4:
            return "%" + sign_char + whole + "." + fraction
        m = places - 1
        short = _round_significant(r16, m + decimals)
        integer_digits = len(format(short.to_integral_value(), "f"))
        x = integer_digits - m
        mantissa = short.scaleb(-x).quantize(Decimal(1).scaleb(-decimals))
        text = format(mantissa, "f")
        return ("%" + ("" if sign_char else " ") + sign_char + text + "D"
                + ("+" if x >= 0 else "-") + "%02d" % abs(x))


def format_text(t, width):
    return t[:width] + " " * (width - len(t[:width]))


def format_hours_minutes(x):
    """Hours as sign, two hour digits, colon, two minute digits, to the nearest minute."""
    sign_char = "-" if x < 0 else "+"
    y = abs(x) + 0.008333333333333333
    h = math.floor(y)
    m = math.floor((y - float(h)) * 60)
    return "%s%02d:%02d" % (sign_char, h % 100, m % 100)


def title_line(date):
    return " " * 19 + "ESTUVANE" + " " * 15 + date


def report(data, date):
    """(printer bytes, error numbers) for one station file given as bytes."""
    st = Station()
    read_station(st, data)
    g = st.get
    unit = st.unit_label
    heading = [title_line(date), " ", st.header_line1.decode("latin-1"), " "]

    def hm6(v):
        return format_text(format_hours_minutes(v), 6)

    def height(v):
        return format_number(v, 3, 2, True) + " " + format_text(unit, 6)

    page1 = list(heading)
    ages(st)
    page1 += ["PHASE    AGE = " + format_number(g("phaseAge"), 4, 2, True) + " HOURS",
              "PARALLAX AGE = " + format_number(g("parallaxAge"), 4, 2, True) + " HOURS",
              "DIURNAL  AGE = " + format_number(g("diurnalAge"), 4, 2, True) + " HOURS",
              ""]
    ratios_and_type(st)
    page1 += ["(K1+O1)/M2 =" + format_number(g("typeRatio"), 3, 2, False) + "   --   "
              + tide_type_text(g("typeRatio")), ""]
    greenwich_intervals(st)
    page1 += ["MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH "
              + hm6(g("greenwichHighInterval")) + ", LOW " + hm6(g("greenwichLowInterval")),
              ""]
    ranges_and_mean_waters(st)
    page1 += ["MEAN    RANGE    = " + height(g("meanRange")),
              "SPRING  RANGE    = " + height(g("springRange"))
              + "      NEAP    RANGE    = " + height(g("neapRange")),
              "PERIGEE RANGE    = " + height(g("perigeeRange"))
              + "      APOGEE  RANGE    = " + height(g("apogeeRange")),
              "",
              "MEAN HIGH WATER  = " + height(g("meanHighWater"))
              + "      MEAN LOW  WATER  = " + height(g("meanLowWater")),
              "MEAN TIDE LEVEL - MEAN WATER LEVEL = " + height(g("mtlMinusMwl")),
              ""]
    diurnal_high(st)
    page1 += ["MEAN HIGHER HIGH WATER - MEAN HIGH WATER = " + height(g("mhhwMinusMhw"))]
    diurnal_low(st)
    page1 += ["MEAN LOW WATER  -  MEAN LOWER LOW  WATER = " + height(g("mlwMinusMllw")),
              "MEAN WATER LEVEL - MEAN LOWER LOW  WATER = " + height(g("mwlMinusMllw"))
              + " = Z0",
              "", ""]

    page_two_values(st)
    page2 = list(heading) + [
        "", "", st.header_line3.decode("latin-1"), "",
        "TIME ZONE (HOURS AND DECIMALS, WEST +) = " + format_number(st.time_zone, 3, 2, True),
        "",
        "MODIFICATION TO LTI = " + format_number(g("ltiModification"), 3, 2, True) + " HOURS",
        "",
        "DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH " + hm6(g("demodifiedHighInterval"))
        + ", LOW " + hm6(g("demodifiedLowInterval")),
        "",
        "MEAN LOCAL LUNITIDAL INTERVAL = "
        + format_text(format_hours_minutes(g("meanLocalInterval")), 7),
        "",
        "HIGH WATER FULL AND CHANGE    = "
        + format_text(format_hours_minutes(g("highWaterFullAndChange")), 7),
    ]
    assert len(page1) == 24 and len(page2) == 17
    lines = page1 + page2 + ["\x0c"]
    return b"".join(line.encode("latin-1") + b"\r\n" for line in lines), st.errors


def main(argv):
    args = argv[1:]
    date = time.strftime("%Y/%m/%d")
    show_errors = False
    paths = []
    while args:
        a = args.pop(0)
        if a == "--date":
            date = args.pop(0)
        elif a == "--errors":
            show_errors = True
        else:
            paths.append(a)
    if len(paths) != 1:
        sys.stderr.write(__doc__.split("Usage: ")[1])
        return 2
    with open(paths[0], "rb") as f:
        data = f.read()
    printed, errors = report(data, date)
    sys.stdout.buffer.write(printed)
    if show_errors:
        sys.stderr.write(" ".join(str(e) for e in errors) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
