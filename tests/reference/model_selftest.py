#!/usr/bin/python3
"""Checks the reference model against the worked values a tidal analyst knows.

The reference model (model.py) is only worth comparing the program with if it is
right itself; these tables hold the hand-worked results of each reduction, the
renderings of the report templates and whole report lines. Exit status 0 when
every case holds, 1 otherwise.
"""

import math
import os
import sys
import unittest

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import model  # noqa: E402
from model import single, StepFailed  # noqa: E402


def station_bytes(header1, constituents, units="FEET", tz="5.00", header3="HEADER THREE",
                  line_end=b"\r\n"):
    lines = [header1, b"LAT 0", header3.encode(),
             (units.ljust(19) + tz.rjust(6)).encode(), b"NAME     AMPLITUDE  EPOCH"]
    for name, h, k in constituents:
        lines.append(("%-9s%7s %6s" % (name, h, k)).encode())
    return line_end.join(lines) + line_end


def longitude_header(deg, minutes, hemisphere, name="WORKED STATION"):
    return ('"%s%3s %4s %s"' % (name.ljust(51), deg, minutes, hemisphere)).encode()


class Constants(unittest.TestCase):
    def test_derived_constants_are_the_double_expressions(self):
        cases = [
            (180 * single(0.984), 177.12000489234924),
            (180 * single(1.836), 330.47999382019043),
            (180 * single(0.911), 163.98000240325928),
            (28.9841042 + 30, 58.984104200000004),
            ((30 - 28.9841042) / 2, 0.5079478999999996),
            (28.9841042 * math.pi / 360, 0.2529340245155585),
            (single(0.984), 0.984000027179718),
            (single(2E-35), 2.000000036005019E-35),
            (math.pi / 180, 0.017453292519943295),
        ]
        for got, want in cases:
            self.assertEqual(got, want)


class AngleFunctions(unittest.TestCase):
    def test_normalize_degrees(self):
        cases = [(360, 0), (-360, 0), (-10, 350), (725, 5), (0, 0), (-1E-20, 360),
                 (1E300, 0), (-1E300, 0), (1E20, 280), (-1E20, 80), (3E20, int(3E20) % 360)]
        for angle, want in cases:
            got = model.normalize_degrees(float(angle))
            self.assertEqual(got, want, angle)
            self.assertTrue(0 <= got <= 360)

    def test_quadrant_arctangent(self):
        p = math.pi
        cases = [((0, 0), 0), ((1, 0), p / 2), ((-1, 0), -p / 2), ((1, 1), p / 4),
                 ((-1, 1), -p / 4), ((0, -1), p), ((1, -1), 3 * p / 4), ((-1, -1), 5 * p / 4)]
        for (y, x), want in cases:
            self.assertAlmostEqual(model.quadrant_arctangent(float(y), float(x)), want,
                                   places=15, msg=(y, x))
        self.assertEqual(model.quadrant_arctangent(0.0, -1.0), math.pi)

    def test_quadrant_arctangent_overflow_fails(self):
        with self.assertRaises(StepFailed) as c:
            model.quadrant_arctangent(1E300, 0.0)
        self.assertEqual(c.exception.code, 6)


class Solver(unittest.TestCase):
    def test_compound_extremum_phase(self):
        cases = [((1, 2, 0.0, 123.0), 0.0), ((-1, 3, 0.0, 17.0), 0.0),
                 ((1, 2, 0.1, 200.0), -6.1272), ((-1, 2, 0.1, 200.0), 2.8367),
                 ((1, 3, 0.05, 100.0), 8.3311), ((1, 2, 1.0, 45.0), -82.3531)]
        for args, want in cases:
            self.assertAlmostEqual(model.compound_extremum_phase(*args), want, places=4,
                                   msg=args)

    def test_zero_ratio_is_exactly_zero(self):
        self.assertEqual(model.compound_extremum_phase(1, 2, 0.0, 200.0), 0.0)

    def test_huge_ratio_overflow_fails(self):
        with self.assertRaises(StepFailed) as c:
            model.compound_extremum_phase(1, 3, 1E308, 10.0)
        self.assertEqual(c.exception.code, 6)


class DiurnalFactor(unittest.TestCase):
    def test_factor_table(self):
        cases = [((40, 0.5), 0.511), ((0, 1), 0.639), ((90, 1), 0.106),
                 ((45, 0.5), 0.47925), ((25, 0.25), 0.606515625),
                 ((87, 0.97), 0.114825625), ((3, 0.02), 0.6453648),
                 ((200, 0.5), 0.608), ((95, 0.3), 0.360375), ((265, 0.3), 0.360375),
                 ((195, 0.8), 0.618375), ((20, 0.8), 0.602), ((30, 0.5), 0.565),
                 ((60, 0.5), 0.375), ((123, 0.0), 0.646)]
        for (theta, rho), want in cases:
            self.assertAlmostEqual(model.diurnal_inequality_factor(float(theta), float(rho)),
                                   want, places=12, msg=(theta, rho))

    def test_folding(self):
        f = model.diurnal_inequality_factor
        self.assertEqual(f(180.0, 0.4), f(0.0, 0.4))
        self.assertEqual(f(135.0, 0.4), f(45.0, 0.4))


class Rendering(unittest.TestCase):
    def test_number_templates(self):
        # (value, P, D, sign always shown, text)
        cases = [
            (0.0, 4, 2, True, "  +0.00"), (-0.0, 4, 2, True, "  +0.00"),
            (-0.004, 4, 2, True, "  -0.00"), (-0.005, 4, 2, True, "  -0.01"),
            (0.005, 4, 2, True, "  +0.01"), (12.345, 4, 2, True, " +12.35"),
            (0.125, 3, 2, False, "  0.13"), (2.675, 3, 2, False, "  2.68"),
            (1.005, 3, 2, False, "  1.01"), (0.5, 4, 2, True, "  +0.50"),
            (0.5, 3, 2, False, "  0.50"), (1234.5, 4, 2, True, "%+1234.50"),
            (999.995, 4, 2, True, "%+1000.00"), (100, 3, 2, True, "%+100.00"),
            (99.995, 3, 2, True, "%+100.00"), (99.994, 3, 2, True, "+99.99"),
            (12345678.9, 4, 2, True, "%+123.46D+05"), (12345678, 3, 2, False, "% 12.35D+06"),
            (-19.68, 4, 2, True, " -19.68"), (1234.5, 3, 2, False, "%1234.50"),
            (123.456, 3, 2, False, "123.46"), (-10, 3, 2, True, "-10.00"),
            (12.25, 3, 2, True, "+12.25"), (5.5, 3, 2, True, " +5.50"),
            (1E300, 3, 2, True, "%+10.00D+299"), (-1E300, 3, 2, True, "%-10.00D+299"),
            (9999999.5, 3, 2, True, "%+10.00D+06"),
        ]
        for v, p, d, plus, want in cases:
            self.assertEqual(model.format_number(float(v), p, d, plus), want, (v, p, d))

    def test_hours_minutes(self):
        cases = [(3.45, "+03:27"), (9.6599998, "+09:40"), (1.9999, "+02:00"),
                 (9.995, "+10:00"), (-5.25, "-05:15"), (-0.2097522, "-00:13"),
                 (-0.001, "-00:00"), (123.5, "+23:30"), (0, "+00:00"), (-0.0, "+00:00"),
                 (9.99, "+09:59"), (100.2, "+00:12"), (1E300, "+%02d:00" % (int(1E300) % 100))]
        for v, want in cases:
            self.assertEqual(model.format_hours_minutes(float(v)), want, v)

    def test_text_fields(self):
        cases = [("FEET", 6, "FEET  "), ("METERS", 6, "METERS"), ("KILOMETRES", 6, "KILOME"),
                 ("+03:14", 7, "+03:14 ")]
        for t, w, want in cases:
            self.assertEqual(model.format_text(t, w), want)


class Reading(unittest.TestCase):
    def test_field_numbers(self):
        cases = [(b"", 0.0), (b"   ", 0.0), (b"1 2.5", 12.5), (b" 1.500", 1.5),
                 (b"-1", -1.0), (b"  5.0", 5.0), (b"1E", 1.0), (b"1E+", 1.0),
                 (b"1D2", 100.0), (b"2.5e-1", 0.25), (b"+.5", 0.5), (b"-.5E1", -5.0),
                 (b"ABC", 0.0), (b"INF", 0.0), (b"NAN", 0.0), (b"0X10", 0.0),
                 (b"1.2.3", 1.2), (b"--5", 0.0), (b"1E-400", 0.0), (b"12\t3", 123.0),
                 (b"1E+300", 1E300), (b"5.", 5.0)]
        for text, want in cases:
            self.assertEqual(model.read_field_number(text), want, text)

    def test_field_number_overflow(self):
        with self.assertRaises(StepFailed) as c:
            model.read_field_number(b"1E+309")
        self.assertEqual(c.exception.code, 6)

    def test_line_ends(self):
        # CR LF, a lone LF and a lone CR all end a line
        for end in (b"\r\n", b"\n", b"\r"):
            rd = model.StationReader(b"AB C" + end + b"DEF" + end)
            self.assertEqual(rd.whole_line(), b"AB C")
            self.assertEqual(rd.whole_line(), b"DEF")
            self.assertTrue(rd.at_end())

    def test_text_items(self):
        rd = model.StationReader(b'  ONE, TWO  \r\n"A, B"  \r\n\nLAST')
        self.assertEqual(rd.text_item(), b"ONE")
        self.assertEqual(rd.text_item(), b"TWO")
        self.assertEqual(rd.text_item(), b"A, B")
        self.assertEqual(rd.text_item(), b"")
        self.assertEqual(rd.text_item(), b"LAST")
        with self.assertRaises(StepFailed) as c:
            rd.text_item()
        self.assertEqual(c.exception.code, 62)

    def test_end_of_file_mark(self):
        rd = model.StationReader(b"ONE\r\n\x1aTWO\r\n")
        self.assertEqual(rd.whole_line(), b"ONE")
        self.assertTrue(rd.at_end())

    def test_empty_file_errors(self):
        _, errors = model.report(b"", "2000/01/01")
        self.assertEqual(errors[:6], [62, 62, 62, 62, 5, 62])


class WorkedStation(unittest.TestCase):
    """H(M2) = 1, k(M2) = 100, H(S2) = 0.3, k(S2) = 130, 75 deg 30 min west, zone 5."""

    def run_station(self, hemisphere="W", tz="5.00"):
        data = station_bytes(longitude_header(75, "30.0", hemisphere),
                             [("M2", "1.000", "100.0"), ("S2", "0.300", "130.0")], tz=tz)
        st = model.Station()
        model.read_station(st, data)
        for stage in (model.ages, model.ratios_and_type, model.greenwich_intervals,
                      model.ranges_and_mean_waters, model.diurnal_high, model.diurnal_low,
                      model.page_two_values):
            stage(st)
        return st

    def test_page_two_values(self):
        st = self.run_station()
        r = st.r
        want = {"ltiModification": 0.2097522, "greenwichHighInterval": 3.4499999,
                "greenwichLowInterval": 9.6599998, "demodifiedHighInterval": 3.2402477,
                "demodifiedLowInterval": 9.4502476, "meanLocalInterval": 3.2404148,
                "fullChangeAngle": 31.752505, "fullChangeShift": 7.1694201,
                "highWaterFullAndChange": 3.4521875}
        for key, value in want.items():
            self.assertAlmostEqual(r[key], value, places=6, msg=key)
        self.assertAlmostEqual(r["highWaterTolerance"], 0.00042156, places=8)
        self.assertEqual(st.errors, [])

    def test_east_longitude(self):
        st = self.run_station(hemisphere="E", tz="-5.00")
        self.assertAlmostEqual(st.r["ltiModification"], -0.2097522, places=7)

    def test_whole_report_lines(self):
        data = station_bytes(longitude_header(75, "30.0", "W"),
                             [("M2", "1.000", "100.0"), ("S2", "0.300", "130.0")])
        printed, errors = model.report(data, "1999/12/31")
        lines = printed.split(b"\r\n")
        self.assertEqual(lines[-1], b"")
        lines = [x.decode("latin-1") for x in lines[:-1]]
        self.assertEqual(len(lines), 24 + 17 + 1)
        self.assertEqual(lines[0], " " * 19 + "ESTUVANE" + " " * 15 + "1999/12/31")
        self.assertEqual(lines[1], " ")
        self.assertEqual(lines[3], " ")
        self.assertEqual(lines[10], "MODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +03:27, LOW +09:40")
        self.assertEqual(lines[12], "MEAN    RANGE    = " + model.format_number(
            2 * (1.01 + 0.3 ** 2 * 0.2885) * 1.02, 3, 2, True) + " FEET  ")
        self.assertEqual(lines[24 + 8], "TIME ZONE (HOURS AND DECIMALS, WEST +) =  +5.00")
        self.assertEqual(lines[24 + 10], "MODIFICATION TO LTI =  +0.21 HOURS")
        self.assertEqual(lines[24 + 12],
                         "DEMODIFIED GREENWICH LUNITIDAL INTERVAL - HIGH +03:14, LOW +09:27")
        self.assertEqual(lines[24 + 14], "MEAN LOCAL LUNITIDAL INTERVAL = +03:14 ")
        self.assertEqual(lines[24 + 16], "HIGH WATER FULL AND CHANGE    = +03:27 ")
        self.assertEqual(lines[-1], "\x0c")
        self.assertEqual(lines[22:24], ["", ""])
        self.assertEqual(errors, [])


class RangesEdgeCases(unittest.TestCase):
    def station(self, constituents):
        st = model.Station()
        for number, h, k in constituents:
            st.amplitude[number], st.epoch[number] = h, k
        for stage in (model.ages, model.ratios_and_type, model.greenwich_intervals,
                      model.ranges_and_mean_waters):
            stage(st)
        return st.r

    def test_ranges(self):
        # (S2 amplitude, mean range, spring range, neap range)
        cases = [(0.0, 2.0604, 2.0604, 2.0604), (0.5, 2.207535, 3.053535, 1.093535),
                 (1.5, 3.384615, 5.118615, -0.761385)]
        for hs2, mean, spring, neap in cases:
            r = self.station([(model.M2, 1.0, 0.0), (model.S2, hs2, 0.0)])
            self.assertAlmostEqual(r["meanRange"], mean, places=5)
            self.assertAlmostEqual(r["springRange"], spring, places=5)
            self.assertAlmostEqual(r["neapRange"], neap, places=5)

    def test_diurnal_half_angle(self):
        # k(M2) - k(K1) - k(O1) and the half angle it gives
        cases = [(100, 50), (460, 230), (1000, 140), (-1000, 220), (720, 0), (-400, 160)]
        for difference, half in cases:
            r = self.station([(model.M2, 1.0, float(difference))])
            self.assertAlmostEqual(r["diurnalHalfAngle"], half, places=9, msg=difference)

    def test_huge_diurnal_angle_does_not_hang(self):
        r = self.station([(model.M2, 1.0, 1E300)])
        self.assertTrue(0 <= r["diurnalHalfAngle"] < 360)


class FailingSteps(unittest.TestCase):
    def test_m2_zero_fails_the_divisions_in_order(self):
        data = station_bytes(b'"NO M2"', [("S2", "0.300", "130.0"), ("M4", "0.100", "10.0"),
                                          ("K1", "0.500", "10.0"), ("N2", "0.100", "1.0")])
        printed, errors = model.report(data, "2000/01/01")
        # ratioM4 11, ratioM6 0/0 6, ratioS2 11, typeRatio 11, ratioN2 11, then the
        # lunar-curve refinement (tolerance 0) and the full-and-change refinement
        self.assertEqual(errors[:5], [11, 6, 11, 11, 11])
        self.assertIn(b"TIDES SEMIDIURNAL", printed)

    def test_no_lunar_amplitudes_divide_zero_by_zero(self):
        data = station_bytes(b'"ONLY K1"', [("K1", "0.500", "10.0")])
        _, errors = model.report(data, "2000/01/01")
        self.assertEqual(errors[-2:], [6, 6])


    def test_full_and_change_working_values_fail_with_the_shift_once(self):
        # H(S2) cos + H(M2) overflows: the shift fails once; x is no step of its own.
        data = station_bytes(b'"HUGE M2 AND S2"', [("M2", "1.7E308", "10.0"),
                                                   ("S2", "1.7E308", "80.0")])
        _, errors = model.report(data, "2000/01/01")
        self.assertEqual(errors.count(6), 7)


class CompareErrorNumbersTest(unittest.TestCase):
    """The comparison takes every error number from the program's standard error, so
    that a station whose page scrolled is compared all the same."""

    def test_standard_error_lines_by_station(self):
        import compare
        lines = (b"estuvane: /tmp/run-0/s00001.txt: error 6: a number beyond the range\n"
                 b"estuvane: /tmp/run-0/s00000.txt: error 62: the station file ended\n"
                 b"estuvane: /tmp/run-0/s00001.txt: error 11: a number other than zero\n"
                 b"estuvane: something else\n")
        stations, strays = compare.logged_errors(lines, 2)
        self.assertEqual(stations, [[62], [6, 11]])
        self.assertEqual(strays, [b"estuvane: something else"])

    def test_a_scrolled_page_is_compared_on_standard_error(self):
        import compare
        model_errors = [6] * 8
        self.assertFalse(compare.errors_agree(model_errors, None, [6] * 7))
        self.assertTrue(compare.errors_agree(model_errors, None, [6] * 8))
        self.assertFalse(compare.errors_agree(model_errors, [6] * 7, [6] * 8))


if __name__ == "__main__":
    unittest.main()
