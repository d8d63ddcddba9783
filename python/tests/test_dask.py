"""delspace on Dask, as docs/python.md shows it: a bag of lines read from a
few files, collapsed per line by two worker processes on this machine, over
loopback only. The workers import the package from the same environment, and
collapse goes to them pickled by its name."""

import functools

import pytest

import delspace
from test_collapse import model

dask_bag = pytest.importorskip("dask.bag")
distributed = pytest.importorskip("distributed")

LINES = ["  first   line  \n", "second\t\tline \r\n", "   \n", "  last  line"]


def test_a_bag_of_lines_on_a_local_cluster(tmp_path):
    files = []
    for number in range(3):
        path = tmp_path / f"part{number}.txt"
        path.write_bytes("".join(f"{number} {line}" for line in LINES).encode())
        files.append(str(path))
    with distributed.LocalCluster(n_workers=2, processes=True, dashboard_address=None) as cluster, \
            distributed.Client(cluster, timeout=60) as client:
        assert cluster.scheduler_address.startswith(("tcp://127.0.0.1:", "tcp://localhost:"))
        bag = dask_bag.read_text(files).map(functools.partial(delspace.collapse, per_line=True))
        result = client.compute(bag).result(timeout=120)
    # read_text reads in text mode: CR LF arrives as LF.
    expected = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            expected += [model(line, per_line=True) for line in f]
    assert result == expected
