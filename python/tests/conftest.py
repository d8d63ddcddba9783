"""Hypothesis without its deadline: on a shared machine an example that runs
slow is no failure, and speed is the benchmark's business."""

from hypothesis import settings

settings.register_profile("shared", deadline=None)
settings.load_profile("shared")
