"""Little CMS through ctypes, for the Python tests and fixture scripts: the library handle with the return types
the callers need, and a Display P3 profile written by the library itself (as test_profiles.h writes it in C++)."""
import ctypes

lcms = ctypes.CDLL("liblcms2.so.2")
for _name in ("cmsCreateRGBProfile", "cmsCreate_sRGBProfile", "cmsOpenProfileFromMem", "cmsCreateTransform",
              "cmsBuildParametricToneCurve"):
    getattr(lcms, _name).restype = ctypes.c_void_p


class XyY(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double), ("Y", ctypes.c_double)]


def display_p3_profile():
    """Display P3 (the DCI-P3 primaries with D65 and the sRGB curve) as ICC bytes."""
    white = XyY(0.3127, 0.3290, 1)
    primaries = (XyY * 3)(XyY(0.680, 0.320, 1), XyY(0.265, 0.690, 1), XyY(0.150, 0.060, 1))
    srgb = (ctypes.c_double * 5)(2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045)
    curve = lcms.cmsBuildParametricToneCurve(None, 4, srgb)
    profile = lcms.cmsCreateRGBProfile(ctypes.byref(white), primaries, (ctypes.c_void_p * 3)(curve, curve, curve))
    size = ctypes.c_uint32(0)
    lcms.cmsSaveProfileToMem(ctypes.c_void_p(profile), None, ctypes.byref(size))
    data = ctypes.create_string_buffer(size.value)
    lcms.cmsSaveProfileToMem(ctypes.c_void_p(profile), data, ctypes.byref(size))
    lcms.cmsCloseProfile(ctypes.c_void_p(profile))
    lcms.cmsFreeToneCurve(ctypes.c_void_p(curve))
    return data.raw[:size.value]
