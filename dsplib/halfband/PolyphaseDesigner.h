#pragma once

#include "dsplib/sigdsp_export.h"

namespace halfband
{
/** Designer of polyphase IIR half-band filters: two parallel chains of second-order all-pass
    sections whose average is the half-band low pass.

    Aims:
    - Closed-form elliptic design in double precision: from a stop-band attenuation (dB) and a
      normalised transition bandwidth to the filter order and the all-pass coefficients.
    - Phase and group delay of a designed filter, and a search for the transition bandwidth that
      gives a wanted delay at one frequency.

    Notes:
    - tbw is the width of the transition band around a quarter of the sample rate, relative to the
      sample rate, 0 < tbw < 0.5. Frequencies f are relative to the sample rate.
    - A design of order N (odd, at least 3) has (N - 1)/2 coefficients. Section i is
      (a_i + z^-2)/(1 + a_i z^-2); even-indexed sections form the first path, odd-indexed ones the
      second path, which also carries one sample of delay. The filter is half the sum of the paths.
    - flip selects the mirrored sections (a_i - z^-2)/(1 - a_i z^-2); the phase delay then takes
      the first path alone.
    - Nothing is validated: arguments outside the domain (tbw outside (0, 0.5), attenuations below
      about 1 dB) give meaningless numbers, never a crash. The caller sizes coefficient arrays from
      compute_nbr_coefs_from_proto.
    - No state; every function is reentrant.
*/
class SIGDSP_API PolyphaseDesigner
{
public:
    PolyphaseDesigner() = delete;

    /** Results of the delay searches. */
    enum ResCode : int
    {
        ResCode_OK = 0,
        ResCode_DELAY_NOT_BRACKETED = -1, ///< the wanted delay is not strictly between the delays at the two bounds
        ResCode_ATTENUATION_OUT_OF_RANGE = -2, ///< the design found lies outside [atten_min, atten_max]
        ResCode_PRECISION_NOT_MET = -3, ///< no design within tol after MAX_SEARCH_EVALUATIONS
        ResCode_TOO_MANY_COEFS = -4, ///< n exceeds MAX_SEARCH_COEFS; nothing is written
    };

    /** Largest coefficient count the delay searches accept (the size of their scratch designs). */
    static constexpr int MAX_SEARCH_COEFS = 256;
    /** Designs a search evaluates before it gives up. */
    static constexpr int MAX_SEARCH_EVALUATIONS = 1000;

    //==============================================================================
    /** @name Design */
    ///@{

    /** Number of coefficients a design of the given attenuation and tbw needs (at least 1). */
    static int compute_nbr_coefs_from_proto (double attenuation, double tbw);
    /** Filter order (odd, at least 3) for an attenuation at the design parameter q. */
    static int compute_order (double attenuation, double q);
    /** The modulus k = tan^2(pi (1 - 2 tbw)/4) and nome q of a transition bandwidth. */
    static void compute_transition_param (double& k, double& q, double tbw);
    /** Stop-band attenuation (dB) that an order reaches at q. */
    static double compute_atten (double q, int order);
    /** Stop-band attenuation (dB) that n coefficients reach at tbw. */
    static double compute_atten_from_order_tbw (int n, double tbw);

    /** Designs the smallest filter that meets attenuation at tbw; returns the number of
        coefficients written to coefs. */
    static int compute_coefs (double* coefs, double attenuation, double tbw);
    /** Designs n coefficients at tbw. */
    static void compute_coefs_spec_order_tbw (double* coefs, int n, double tbw);
    /** Coefficient index of a design of the given order, k and q. */
    static double compute_coef (int index, double k, double q, int order);
    /** The numerator and denominator theta series of compute_coef, for c = index + 1. */
    static double compute_acc_num (double q, int order, int c);
    static double compute_acc_den (double q, int order, int c);
    ///@}

    //==============================================================================
    /** @name Delays (in samples) */
    ///@{

    /** Phase delay of the filter at f: the delay of the average of the two paths (flip false), or
        of the first path alone (flip true). */
    static double compute_phase_delay (double const* coefs, int n, double f, bool flip);
    /** Group delay of the first path at f. */
    static double compute_group_delay (double const* coefs, int n, double f, bool flip);
    /** Phase delay of one section with coefficient a at f (its low-frequency limit for f <= 0). */
    static double compute_unit_phase_delay (double a, double f, bool flip);
    /** Group delay of one section with coefficient a at f. */
    static double compute_unit_group_delay (double a, double f, bool flip);
    ///@}

    //==============================================================================
    /** @name Delay searches
        Bisect tbw in [tbw1, tbw2] (either order) for a design of n coefficients whose phase delay,
        respectively group delay, at f equals delay within tol. On ResCode_OK the attenuation and
        the tbw found go to atten_out and tbw_out (each may be null). Unless the result is
        ResCode_DELAY_NOT_BRACKETED or ResCode_TOO_MANY_COEFS, coefs holds the last design tried. */
    ///@{

    static ResCode compute_coefs_spec_order_pdly (double* coefs, double* atten_out, double* tbw_out, int n,
                                                  double delay, double f, double tol, double atten_min,
                                                  double atten_max, double tbw1, double tbw2);
    static ResCode compute_coefs_spec_order_gdly (double* coefs, double* atten_out, double* tbw_out, int n,
                                                  double delay, double f, double tol, double atten_min,
                                                  double atten_max, double tbw1, double tbw2);
    ///@}
};
} // namespace halfband
