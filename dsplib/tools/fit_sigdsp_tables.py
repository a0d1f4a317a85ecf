#!/usr/bin/env python3
"""Offline fit of the piecewise polynomial tables of the sigdsp special functions.

Writes dsplib/sigdsp/SpecialMathTables.h (error function, log-gamma, Bessel J0/J1) and
dsplib/sigdsp/BesselI0Tables.h (modified Bessel I0 of the Kaiser window).

Method, the same for every segment: the target function is evaluated with mpmath at 60 significant
digits on Chebyshev nodes of the segment's interval, its Chebyshev series is cut at the segment's
degree (a near-minimax fit, with truncation errors far below double precision for these smooth
functions), expanded into powers of the segment's own variable in exact arithmetic and rounded to
double. The rounded table is then checked by evaluating it exactly as the C++ code does (Horner in
IEEE doubles, which Python floats are) against mpmath on a dense grid; the worst error per table is
printed. Where the leading term of a segment is fixed (the constant term I0(k) of the middle I0
segments), the remainder divided by the variable is fitted instead, so that term is exact.

Run: python3 dsplib/tools/fit_sigdsp_tables.py   (needs the mpmath package; takes a few minutes)
"""
import math
import os
import sys

import mpmath as mp

mp.mp.dps = 60
HERE = os.path.dirname(os.path.abspath(__file__))
OUT_DIR = os.path.join(HERE, "..", "sigdsp")


# ----------------------------------------------------------------------------------------------
# Fitting helpers

def cheb_fit(f, a, b, degree, nodes=None):
    """Chebyshev series of f on [a, b] cut at degree; returns coefficients c_j of T_j(s)."""
    n = nodes or (degree + 24)
    a, b = mp.mpf(a), mp.mpf(b)
    xs = [mp.cos(mp.pi * (i + mp.mpf(1) / 2) / n) for i in range(n)]
    fs = [f((b - a) / 2 * s + (a + b) / 2) for s in xs]
    coeffs = []
    for j in range(degree + 1):
        total = mp.fsum(fs[i] * mp.cos(j * mp.pi * (i + mp.mpf(1) / 2) / n) for i in range(n))
        coeffs.append(total * (1 if j else mp.mpf(1) / 2) * 2 / n)
    return coeffs


def poly_mul(p, q):
    r = [mp.mpf(0)] * (len(p) + len(q) - 1)
    for i, pi in enumerate(p):
        for j, qj in enumerate(q):
            r[i + j] += pi * qj
    return r


def cheb_to_power(coeffs, a, b, origin):
    """Expands sum c_j T_j(s), s = (2v - a - b)/(b - a), into ascending powers of v - origin."""
    a, b, origin = mp.mpf(a), mp.mpf(b), mp.mpf(origin)
    # s as a polynomial in u = v - origin: s = (2u + 2 origin - a - b)/(b - a)
    s = [(2 * origin - a - b) / (b - a), 2 / (b - a)]
    t = [[mp.mpf(1)], s]
    while len(t) < len(coeffs):
        nxt = poly_mul([x * 2 for x in s], t[-1])
        for i, x in enumerate(t[-2]):
            nxt[i] -= x
        t.append(nxt)
    result = [mp.mpf(0)] * len(coeffs)
    for c, tj in zip(coeffs, t):
        for i, x in enumerate(tj):
            result[i] += c * x
    return result


def fit_power(f, a, b, degree, origin):
    """Ascending double coefficients in powers of (v - origin) of a degree-`degree` fit on [a, b]."""
    return [float(c) for c in cheb_to_power(cheb_fit(f, a, b, degree), a, b, origin)]


def horner(desc, v):
    r = desc[0]
    for c in desc[1:]:
        r = r * v + c
    return r


def grid(a, b, count):
    return [a + (b - a) * i / (count - 1) for i in range(count)]


def fmt_table(name, comment, rows):
    lines = ["/** %s */" % comment, "inline constexpr double %s[] = {" % name]
    for row in rows:
        lines.append("    " + ", ".join(repr(c) for c in row) + ",")
    lines.append("};")
    return "\n".join(lines)


def report(label, worst):
    print("%-28s worst error %.3g" % (label, worst), file=sys.stderr)


# ----------------------------------------------------------------------------------------------
# I0 of the Kaiser window

def fit_i0():
    mp.mp.dps = 60
    low, mid, high = [], [], []
    # |x| < 8.5: powers of y = x^2/16 itself, segment k = floor(y), degree 12.
    for k in range(5):
        f = lambda y: mp.besseli(0, 4 * mp.sqrt(y))
        c = fit_power(f, k, min(k + 1, 4.515625), 12, 0)
        low.append(list(reversed(c)))
    # 8.5 <= |x| < 12.5: powers of t = |x| - k, k = 8..12, constant term exactly I0(k).
    for k in range(8, 13):
        i0k = mp.besseli(0, k)
        f = lambda t, k=k, i0k=i0k: (mp.besseli(0, k + t) - i0k) / t
        c = fit_power(f, 0, 1, 12, 0)
        high_row = list(reversed(c)) + [float(i0k)]
        mid.append(high_row)
    # |x| >= 12.5: z = 60/|x|, I0(x) = e^|x| sqrt(z) P(z), segment k = floor(z), degree 8.
    for k in range(5):
        f = lambda z: mp.besseli(0, 60 / z) * mp.exp(-60 / z) / mp.sqrt(z)
        c = fit_power(f, k, min(k + 1, 4.8), 8, 0)
        high.append(list(reversed(c)))

    def i0(x):
        h = abs(x)
        if h < 8.5:
            y = x * x * 0.0625
            return horner(low[int(y)], y)
        if h < 12.5:
            k = int(h)
            return horner(mid[k - 8], h - k)
        z = 60.0 / h
        return math.exp(h) * (math.sqrt(z) * horner(high[int(z)], z))

    mp.mp.dps = 30
    worst = 0.0
    for x in grid(0.0, 700.0, 20001) + [8.5, 12.5, 4.0, 5.656854249492381, 6.928203230275509, 8.0]:
        ref = mp.besseli(0, x)
        worst = max(worst, float(abs((i0(x) - ref) / ref)))
    report("bessi0 (relative)", worst)
    return (fmt_table("besselI0Low", "I0 for |x| < 8.5: 5 x 13, powers of y = x^2/16, segment floor(y).", low) + "\n\n"
            + fmt_table("besselI0Mid", "I0 for 8.5 <= |x| < 12.5: 5 x 14, powers of |x| - k, k = 8..12.", mid) + "\n\n"
            + fmt_table("besselI0High", "e^-|x| I0(x) / sqrt(z) for |x| >= 12.5: 5 x 9, powers of z = 60/|x|, segment floor(z).", high))


# ----------------------------------------------------------------------------------------------
# Error function

def fit_erf():
    mp.mp.dps = 60
    inner, outer = [], []
    for k in range(5):
        def f(t):
            if t == 0:
                return 2 / mp.sqrt(mp.pi)
            return mp.erf(mp.sqrt(t)) / mp.sqrt(t)
        inner.append(list(reversed(fit_power(f, k, k + 1, 12, k))))
    for k in range(2, 7):
        f = lambda h: mp.erfc(h) ** (mp.mpf(1) / 16)
        outer.append(list(reversed(fit_power(f, k, k + 1, 12, k))))

    def erf(x):
        h = abs(x)
        if h < 2.2:
            t = x * x
            k = int(t)
            r = h * horner(inner[k], t - k)
        elif h < 6.9:
            k = int(h)
            p = horner(outer[k - 2], h - k)
            p = p * p
            p = p * p
            p = p * p
            p = p * p
            r = 1.0 - p
        else:
            r = 1.0
        return -r if x < 0 else r

    mp.mp.dps = 30
    worst = 0.0
    pts = grid(1e-6, 7.0, 30001) + [math.sqrt(k) for k in range(1, 5)] + [2.2, 3.0, 4.0, 5.0, 6.0, 6.9]
    for x in pts:
        ref = mp.erf(x)
        worst = max(worst, float(abs((erf(x) - ref) / ref)))
    report("erf (relative)", worst)
    return (fmt_table("erfInner", "erf(sqrt t)/sqrt t for t = x^2 < 4.84: 5 x 13, powers of t - k, segment k = int(t).", inner) + "\n\n"
            + fmt_table("erfOuter", "erfc(h)^(1/16) for 2.2 <= h < 6.9: 5 x 13, powers of h - k, k = 2..6.", outer))


# ----------------------------------------------------------------------------------------------
# Log-gamma

def fit_gammaln():
    mp.mp.dps = 60
    small, middle, upper = [], [], []
    for a, b in ((0, 0.25), (0.25, 0.5)):
        f = lambda h: 1 / mp.gamma(1 + h)
        small.append(list(reversed(fit_power(f, a, b, 10, 0))))

    def h_of_y(y):
        return ((y - mp.mpf(0.5)) + mp.sqrt((mp.mpf(0.5) - y) ** 2 + 4 * (mp.mpf(4.5) + y / 2))) / 2

    for j in range(-4, 3):
        f = lambda y: mp.loggamma(h_of_y(y))
        middle.append(list(reversed(fit_power(f, j, j + 1, 13, j + 0.5))))
    for k in range(3, 8):
        f = lambda h: mp.loggamma(h)
        upper.append(list(reversed(fit_power(f, k, k + 1, 12, k + 0.5))))

    def gammaln(x):
        h = abs(x)
        if h < 0.5:
            p = h * horner(small[0 if h < 0.25 else 1], h)
            return -math.log(p)
        if h < 3.5:
            y = h - 4.5 / (h + 0.5)
            j = math.floor(y)
            return horner(middle[j + 4], y - (j + 0.5))
        if h < 8:
            k = int(h)
            return horner(upper[k - 3], h - (k + 0.5))
        return None

    mp.mp.dps = 30
    worst = 0.0
    pts = grid(1e-4, 7.9999, 30001) + [0.25, 0.5, 1.0, 2.0, 3.0, 3.5, 4.0, 5.0, 6.0, 7.0]
    for x in pts:
        ref = mp.loggamma(x)
        worst = max(worst, float(abs(gammaln(x) - ref) / max(1, abs(ref))))
    report("gammaln (scaled absolute)", worst)
    return (fmt_table("gammalnSmall", "1/Gamma(1 + h) for h < 0.5: 2 x 11, powers of h, split at 0.25.", small) + "\n\n"
            + fmt_table("gammalnMiddle", "ln Gamma(h) for 0.5 <= h < 3.5: 7 x 14, powers of y - (j + 1/2), y = h - 4.5/(h + 0.5), segment floor(y) + 4.", middle) + "\n\n"
            + fmt_table("gammalnUpper", "ln Gamma(h) for 3.5 <= h < 8: 5 x 13, powers of h - (k + 1/2), k = 3..7.", upper))


# ----------------------------------------------------------------------------------------------
# Bessel J0 and J1

def fit_bessel():
    mp.mp.dps = 60
    j0mid, j1mid, j0up, j1up, j0asy, j1asy = [], [], [], [], [], []
    for k in range(5):
        f0 = lambda t: mp.besselj(0, 4 * mp.sqrt(t))
        f1 = lambda t: mp.besselj(1, 4 * mp.sqrt(t)) / (4 * mp.sqrt(t))
        j0mid.append(list(reversed(fit_power(f0, k, k + 1, 12, k + 0.5))))
        j1mid.append(list(reversed(fit_power(f1, k, k + 1, 12, k + 0.5))))
    for k in range(8, 13):
        j0up.append(list(reversed(fit_power(lambda h: mp.besselj(0, h), k, k + 1, 13, k + 0.5))))
        j1up.append(list(reversed(fit_power(lambda h: mp.besselj(1, h), k, k + 1, 13, k + 0.5))))

    quarter_pi = mp.pi / 4

    def modulus_phase(order, h):
        j, y = mp.besselj(order, h), mp.bessely(order, h)
        m = mp.sqrt(j * j + y * y)
        phi = mp.atan2(y, j) if order == 0 else mp.atan2(j, -y)
        d = phi - (h - quarter_pi)
        d = d - 2 * mp.pi * mp.nint(d / (2 * mp.pi))
        return m, d

    for k in range(4):
        for order, table in ((0, j0asy), (1, j1asy)):
            fp = lambda y, o=order: modulus_phase(o, 24 / mp.sqrt(y))[0] / y ** mp.mpf(0.25)
            fq = lambda y, o=order: modulus_phase(o, 24 / mp.sqrt(y))[1] / mp.sqrt(y)
            hi = min(k + 1, 3.6864)
            p = list(reversed(fit_power(fp, k, hi, 6, 0)))
            q = list(reversed(fit_power(fq, k, hi, 5, 0)))
            table.append(p + q)

    def besj(order, x):
        h = abs(x)
        if h < 1:
            return None
        if h < 8.5:
            t = x * x / 16
            k = int(t)
            u = t - (k + 0.5)
            return horner(j0mid[k], u) if order == 0 else h * horner(j1mid[k], u)
        if h < 12.5:
            k = int(h)
            return horner((j0up if order == 0 else j1up)[k - 8], h - (k + 0.5))
        w = 24 / h
        y = w * w
        k = int(y)
        row = (j0asy if order == 0 else j1asy)[k]
        p = horner(row[:7], y)
        q = w * horner(row[7:], y)
        a = q + h - 0.7853981633974483
        return math.sqrt(w) * p * (math.cos(a) if order == 0 else math.sin(a))

    for order in (0, 1):
        mp.mp.dps = 30
        worst = 0.0
        pts = grid(1.0, 60.0, 40001) + [1.0, 8.5, 12.5, 9.0, 10.0, 11.0, 12.0] + [4 * math.sqrt(k) for k in range(1, 5)] \
            + [24 / math.sqrt(k) for k in range(1, 4)]
        for x in pts:
            worst = max(worst, float(abs(besj(order, x) - mp.besselj(order, x))))
        report("J%d (absolute)" % order, worst)

    return "\n\n".join([
        fmt_table("besselJ0Middle", "J0 for 1 <= h < 8.5: 5 x 13, powers of t - (k + 1/2), t = x^2/16, segment int(t).", j0mid),
        fmt_table("besselJ1Middle", "J1(x)/x for 1 <= h < 8.5: 5 x 13, as besselJ0Middle.", j1mid),
        fmt_table("besselJ0Upper", "J0 for 8.5 <= h < 12.5: 5 x 14, powers of h - (k + 1/2), k = 8..12.", j0up),
        fmt_table("besselJ1Upper", "J1 for 8.5 <= h < 12.5: 5 x 14, as besselJ0Upper.", j1up),
        fmt_table("besselJ0Asymptotic", "J0 for h >= 12.5, w = 24/h, y = w^2, segment int(y): 4 x (7 + 6); the first 7 the modulus M0 / sqrt(w), the next 6 the phase (theta0 - h + pi/4) / w, powers of y.", j0asy),
        fmt_table("besselJ1Asymptotic", "J1 for h >= 12.5: 4 x (7 + 6), as besselJ0Asymptotic, the phase taken with J1 = M1 sin(h - pi/4 + w Q).", j1asy),
    ])


def main():
    header = ("#pragma once\n\n// Generated by dsplib/tools/fit_sigdsp_tables.py: per-segment Chebyshev fits in 60-digit arithmetic,\n"
              "// expanded into powers and rounded to double. Coefficients are stored highest power first.\n"
              "// Do not edit by hand; change the script and run it again.\n")
    with open(os.path.join(OUT_DIR, "BesselI0Tables.h"), "w") as out:
        out.write(header + "namespace sigdsp::detail\n{\n" + fit_i0() + "\n} // namespace sigdsp::detail\n")
    body = "\n\n".join([fit_erf(), fit_gammaln(), fit_bessel()])
    with open(os.path.join(OUT_DIR, "SpecialMathTables.h"), "w") as out:
        out.write(header + "namespace sigdsp::detail\n{\n" + body + "\n} // namespace sigdsp::detail\n")


if __name__ == "__main__":
    main()
