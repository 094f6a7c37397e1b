"""A column of texts converted on Dask's distributed scheduler, by two worker
processes that import vetsi themselves, against parse_array in this process."""
import random
from typing import Any

import pytest

import vetsi

numpy = pytest.importorskip("numpy")
pandas = pytest.importorskip("pandas")
dask = pytest.importorskip("dask")
distributed = pytest.importorskip("distributed")


def read_column(texts: Any) -> Any:
    """What a partition's worker runs: the texts of a pandas Series to doubles."""
    import vetsi as worker_vetsi  # imported in the worker process
    return pandas.Series(worker_vetsi.parse_array(texts, errors="nan"), index=texts.index)


def test_a_column_on_two_worker_processes() -> None:
    dask.config.set({"dataframe.query-planning-warning": False})
    dataframe = pytest.importorskip("dask.dataframe")

    draw = random.Random(2036)
    alphabet = "0123456789" * 3 + "+-.eE x"
    texts = ["".join(draw.choice(alphabet) for _ in range(draw.randrange(1, 20)))
             for _ in range(200000)]
    frame = pandas.DataFrame({"text": texts})
    expected = vetsi.parse_array(frame["text"], errors="nan")
    assert 1000 < int(numpy.isnan(expected).sum()) < 199000  # both kinds are there

    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, \
            distributed.Client(cluster) as client:
        column = dataframe.from_pandas(frame, npartitions=8)["text"]
        values = column.map_partitions(read_column, meta=("text", "f8"))
        got = values.compute()
        workers = client.run(lambda: __import__("os").getpid())
    assert len(workers) == 2
    assert got.index.tolist() == list(range(200000))
    assert got.to_numpy().view(numpy.uint64).tolist() == expected.view(numpy.uint64).tolist()
